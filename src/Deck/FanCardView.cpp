/*
 * Draws one fanned note card as a button and animates its hover. Entering or leaving drives
 * m_hover toward 1 or 0, each step repaints, and paint shifts the label inward by hoverLift times
 * that value. A FanPressStyle child scales the painter while the card is held. setTakesHits can
 * drop a held press and the hover at once.
 */
#include "FanCardView.h"

#include "DeckGeometry.h"
#include "DeckShapes.h"
#include "FanPressStyle.h"
#include "NotePlacement.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace pindory {

FanCardView::FanCardView(const Note& note, EdgeSide edge, bool reduceMotion, QWidget* parent)
    : QAbstractButton(parent)
    , m_note(note)
    , m_edge(edge)
    , m_reduceMotion(reduceMotion)
    , m_hover(0.0)
{
    // Each step of the hover value repaints, because paintEvent reads labelOffset() from it.
    connect(&m_hover, &MotionValue::valueChanged, this, [this] { update(); });
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    m_press = new FanPressStyle(this);
    setAccessibleName(title(m_note));
}

void FanCardView::setNote(const Note& note)
{
    // An equal note returns early, so the accessible name is not reset and nothing repaints.
    if (note == m_note) {
        return;
    }
    m_note = note;
    setAccessibleName(title(m_note));
    update();
}

void FanCardView::setEdge(EdgeSide edge)
{
    if (edge != m_edge) {
        m_edge = edge;
        update();
    }
}

void FanCardView::setReduceMotion(bool reduceMotion)
{
    if (reduceMotion != m_reduceMotion) {
        m_reduceMotion = reduceMotion;
        update();
    }
}

void FanCardView::setTakesHits(bool takesHits)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, !takesHits);
    if (!takesHits) {
        // A card that stops taking the pointer while held would never get its release. Emitting
        // released() here lets FanPressStyle, which listens for it, ease the scale back to 1.
        if (isDown()) {
            setDown(false);
            Q_EMIT released();
        }
        setHovered(false);
    }
}

QString FanCardView::title(const Note& note)
{
    return NotePlacement::displayTitle(note.title, QString());
}

QFont FanCardView::titleFont()
{
    return DeckGeometry::cardTitleFont();
}

double FanCardView::labelOffset() const
{
    // On the right edge halfway through the hover: 4 × 0.5 × −1 = −2 pt, so the label moves left,
    // away from the screen edge.
    return m_reduceMotion ? 0 : hoverLift * m_hover.value() * liftDirection();
}

double FanCardView::targetLabelOffset() const
{
    return m_reduceMotion ? 0 : hoverLift * m_hover.target() * liftDirection();
}

void FanCardView::finishAnimations()
{
    m_hover.finish();
    m_press->finishAnimations();
}

void FanCardView::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void FanCardView::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

void FanCardView::setHovered(bool hovered)
{
    // Repeated enter or leave calls do nothing, so hoveredChanged fires once per real change.
    if (hovered == m_isHovered) {
        return;
    }
    m_isHovered = hovered;
    m_hover.animateTo(hovered ? 1.0 : 0.0, Motion::Curve::hover);
    Q_EMIT hoveredChanged(hovered);
}

void FanCardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF bounds = QRectF(rect());
    // The press scale is set before anything is drawn, so the body and the label shrink together
    // about the centre.
    m_press->apply(painter, bounds);

    const QColor fill = NoteColors::fill(m_note.color);
    painter.fillPath(DeckShapes::edgeAttached(bounds, cornerRadius, m_edge), fill);

    // The label: the tab against the screen edge, the title beside it.
    painter.translate(labelOffset(), 0);
    // The tab is drawn after the label translate, so it moves with the title. On the right edge it
    // starts at bounds.right() − 10.
    QRectF tab(
        m_edge == EdgeSide::right ? bounds.right() - tabWidth : bounds.left(), bounds.top(), tabWidth, bounds.height());
    painter.fillRect(tab, fill);
    // The tab strip is cut off the edge side, then 8 pt of padding on each side. A 120 pt card
    // leaves 120 − 10 − 16 = 94 pt for the title.
    QRectF interior
        = bounds.adjusted(m_edge == EdgeSide::left ? tabWidth : 0, 0, m_edge == EdgeSide::right ? -tabWidth : 0, 0);
    interior.adjust(titlePadding, 0, -titlePadding, 0);
    const QFont font = titleFont();
    painter.setFont(font);
    painter.setPen(NoteColors::ink(m_note.color));
    // A title wider than the interior is cut at the right with an ellipsis.
    const QString text = QFontMetricsF(font).elidedText(title(m_note), Qt::ElideRight, interior.width());
    painter.drawText(interior, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

} // namespace pindory
