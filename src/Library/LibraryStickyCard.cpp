/*
 * Draws one note as a paper card: a title of up to two lines, body preview rows that fit whole
 * between the title and the footer, and a footer of tag chips and a relative date. A MotionValue
 * from 0 to 1 drives the hover lift, which moves and scales the card and cross-fades its two
 * shadows. At rest the card is painted once into a cached image, and mid-lift it is drawn afresh.
 * A single click waits out the double-click interval before it selects and presents the editor; a
 * double click opens the note instead. Menu actions look the note up by id through the model.
 */
#include "LibraryStickyCard.h"

#include "DropShadow.h"
#include "Icons.h"
#include "LibraryChrome.h"
#include "LibraryModel.h"
#include "LibraryPaperFill.h"
#include "LibraryRelativeDate.h"
#include "LibraryStyle.h"
#include "NotePlacement.h"
#include "NoteStore.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace pindory {

namespace {

// previewArea and paintContent both inset the card by these amounts, so their layouts agree.
constexpr double padLeft = 14;
constexpr double padRight = 14;
constexpr double padTop = 14;
constexpr double padBottom = 12;
constexpr double stackSpacing = 8;
// Width kept free at the title's right for the pin badge, only when the note is pinned.
constexpr double pinRoom = 22;
constexpr double archivedOpacity = 0.58;
constexpr double archivedSaturation = 0.7;
// At full lift the card rises 4 px and grows by 1.5% around its centre.
constexpr double liftDistance = 4;
constexpr double liftScale = 0.015;

// Lays the text out in `width`, at most maxLines lines, the last one cut with
// an ellipsis when the text goes on. Returns the lines as texts.
QStringList wrappedLines(const QString& text, const QFont& font, double width, int maxLines)
{
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart());
            lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

// Draws lines already laid out, one under the other from `top`.
void drawRowLines(QPainter& painter, const QStringList& lines, const QFont& font, const QColor& color, double left,
    double top, bool struck = false, const QColor& strikeColor = {})
{
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    double y = top;
    for (const QString& line : lines) {
        // A line broken at a space keeps that space; trimming it keeps the strike no wider than
        // the visible text. Trimming also drops any leading whitespace.
        const QString shown = line.endsWith(QLatin1Char(' ')) ? line.trimmed() : line;
        painter.setPen(color);
        painter.drawText(QPointF(left, y + metrics.ascent()), shown);
        if (struck) {
            // The strike sits half an x-height above the baseline, through the middle of
            // lower-case letters.
            const double strikeY = y + metrics.ascent() - metrics.xHeight() / 2;
            painter.setPen(QPen(strikeColor, 1));
            painter.drawLine(QPointF(left, strikeY), QPointF(left + metrics.horizontalAdvance(shown), strikeY));
        }
        y += metrics.lineSpacing();
    }
}

// Draws the text from `top`, at most maxLines lines; returns the height used.
double drawLines(QPainter& painter, const QString& text, const QFont& font, const QColor& color, double left,
    double top, double width, int maxLines)
{
    const QStringList lines = wrappedLines(text, font, width, maxLines);
    drawRowLines(painter, lines, font, color, left, top);
    // Height used is the line count times the line spacing, so an empty text uses 0.
    return static_cast<double>(lines.size()) * QFontMetricsF(font).lineSpacing();
}

void paintCheckbox(QPainter& painter, const QRectF& box, bool checked, const QColor& ink, const QColor& paper)
{
    QPainterPath outer;
    outer.addRoundedRect(box, 3, 3);
    // An unchecked box still gets a faint ink fill; a checked one is filled solid with ink.
    painter.fillPath(outer, checked ? ink : LibraryStyle::withOpacity(ink, 0.04));
    QPainterPath edge;
    edge.addRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 2.25, 2.25);
    painter.strokePath(edge, QPen(LibraryStyle::withOpacity(ink, 0.55), 1.5));
    if (checked) {
        QPainterPath mark;
        // The check mark is a smaller rounded square, inset by 3, stroked in the paper colour over
        // the ink fill.
        mark.addRoundedRect(box.adjusted(3, 3, -3, -3), 0.5, 0.5);
        painter.strokePath(mark, QPen(paper, 2));
    }
}

// Mixes every pixel towards its grey by 1 - saturation.
void desaturate(QImage& image, double saturation)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const int r = qRed(pixel);
            const int g = qGreen(pixel);
            const int b = qBlue(pixel);
            // The weights are the standard Rec. 709 luma coefficients. Example with saturation
            // 0.7: r 200 against a grey of 100 becomes 100 + 0.7 × 100 = 170.
            const double grey = 0.2126 * r + 0.7152 * g + 0.0722 * b;
            auto mix = [&](int c) {
                // The pixels are premultiplied, so each colour is clamped to the pixel's alpha to
                // stay a valid premultiplied value.
                return std::clamp(static_cast<int>(std::lround(grey + saturation * (c - grey))), 0, qAlpha(pixel));
            };
            line[x] = qRgba(mix(r), mix(g), mix(b), qAlpha(pixel));
        }
    }
}

} // namespace

LibraryStickyCard::LibraryStickyCard(
    LibraryModel& model, const Note& note, bool isSelected, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_note(note)
    , m_selected(isSelected)
    , m_clock(clock)
    , m_lift(0)
{
    // Each lift step repaints the card and tells listeners its look changed, for example its
    // shadow.
    connect(&m_lift, &MotionValue::valueChanged, this, [this] {
        update();
        Q_EMIT lookChanged();
    });
    setMouseTracking(true);
    // The minimum height leaves room for the margin above and below the card.
    setMinimumHeight(static_cast<int>(cardHeight) + 2 * margin);
    setAccessibleName(displayTitle());
    setAccessibleDescription(m_note.pinned ? QStringLiteral("Pinned") : QString());
}

LibraryStickyCard::~LibraryStickyCard() = default;

void LibraryStickyCard::setNote(const Note& note, bool isSelected)
{
    // Returns early when nothing changed, so the cached picture survives an unchanged update.
    if (note == m_note && isSelected == m_selected) {
        return;
    }
    // A reused card showing a different note drops its hover state at once, without animating.
    if (note.id != m_note.id) {
        m_hovered = false;
        m_lift.setValue(0);
    }
    m_note = note;
    m_selected = isSelected;
    // The cached picture belongs to the old content and must be rebuilt.
    m_picture = QImage();
    setAccessibleName(displayTitle());
    setAccessibleDescription(m_note.pinned ? QStringLiteral("Pinned") : QString());
    update();
    Q_EMIT lookChanged();
}

// Also cancels a pending single click, so the timer cannot select a note from a hidden card.
void LibraryStickyCard::release()
{
    hide();
    m_clickTask.reset();
    m_pressInside = false;
    if (m_hovered) {
        m_hovered = false;
        m_lift.setValue(0);
        Q_EMIT lookChanged();
    }
}

void LibraryStickyCard::setReduceMotion(bool reduceMotion)
{
    if (reduceMotion == m_reduceMotion) {
        return;
    }
    m_reduceMotion = reduceMotion;
    // Jumps straight to the end state for the current hover, with no animation.
    m_lift.setValue((!reduceMotion && m_hovered) ? 1 : 0);
    update();
    Q_EMIT lookChanged();
}

void LibraryStickyCard::setHovered(bool hovered)
{
    if (hovered == m_hovered) {
        return;
    }
    m_hovered = hovered;
    // With reduce motion the card stays put; only its shadow follows, at once.
    if (m_reduceMotion) {
        m_lift.setValue(0);
    } else {
        m_lift.animateTo(hovered ? 1 : 0, Motion::Curve::spring);
    }
    update();
    Q_EMIT lookChanged();
}

QRectF LibraryStickyCard::cardRect() const
{
    return QRectF(rect()).adjusted(margin, margin, -margin, -margin);
}

double LibraryStickyCard::shadowProgress() const
{
    // With reduce motion the lift stays at 0, so the hover state alone picks the shadow.
    return m_reduceMotion ? (m_hovered ? 1 : 0) : m_lift.value();
}

QTransform LibraryStickyCard::liftTransform() const
{
    // Example: at lift 0 the transform is the identity; at lift 1 the card is 4 px higher and
    // 1.015 times its size about its centre.
    const QPointF centre = cardRect().center();
    const double lift = m_lift.value();
    const double scale = 1 + liftScale * lift;
    QTransform transform;
    transform.translate(centre.x(), centre.y() - liftDistance * lift);
    transform.scale(scale, scale);
    transform.translate(-centre.x(), -centre.y());
    return transform;
}

QPainterPath LibraryStickyCard::currentShape() const
{
    // The hit tests use this shape, so clicks follow the card where it is drawn while lifted.
    return liftTransform().map(LibraryPaperFill::shape(cardRect()));
}

void LibraryStickyCard::paintShadow(QPainter& painter) const
{
    const double p = shadowProgress();
    const double fade = m_note.state == NoteState::archived ? archivedOpacity : 1;
    const QRectF shape = liftTransform().mapRect(cardRect());
    // The resting and the hovered shadow, cross-faded as the card lifts.
    if (p < 1) {
        // The resting shadow has blur 10, peak opacity 0.28 and offset 6; the hovered shadow has
        // blur 18, 0.4 and 10. At p = 0.5 each is drawn at half its opacity. Archived notes scale
        // both by 0.58.
        DropShadow::paint(painter, shape, cornerRadius, 10, 0.28 * (1 - p) * fade, 6);
    }
    if (p > 0) {
        DropShadow::paint(painter, shape, cornerRadius, 18, 0.4 * p * fade, 10);
    }
}

QString LibraryStickyCard::displayTitle() const
{
    return NotePlacement::displayTitle(m_note.title, m_note.body);
}

QList<LibraryBodyPreview::Line> LibraryStickyCard::previewLines() const
{
    // The title counts as empty when every character in it is trimmable, including when it has no
    // characters.
    bool titleEmpty = true;
    for (const QChar c : m_note.title) {
        if (!NotePlacement::isTrimmable(c)) {
            titleEmpty = false;
            break;
        }
    }
    return LibraryBodyPreview::lines(m_note.body, titleEmpty, previewLimit);
}

QString LibraryStickyCard::dateText() const
{
    return LibraryRelativeDate::text(m_note.updatedAt, m_clock.now());
}

void LibraryStickyCard::redraw()
{
    // Forces the next paint to build the picture afresh, even if size, lift and date are
    // unchanged.
    m_picture = QImage();
    update();
}

void LibraryStickyCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double lift = m_lift.value();
    // Between 0 and 1 the look changes every frame, so caching would not pay.
    if (lift != 0 && lift != 1) {
        // Lifting: drawn afresh each step.
        paintWhole(painter);
        return;
    }
    // At rest the card is drawn once into a picture that is then only copied,
    // so scrolling moves pictures instead of laying out text again.
    const qreal ratio = devicePixelRatioF();
    const QString date = dateText();
    // The date is worked out on every paint, so a repaint after time passes rebuilds the picture
    // when the label changes, for example from "4 min. ago" to "5 min. ago".
    if (m_picture.isNull() || m_picture.size() != size() * ratio || m_picture.devicePixelRatio() != ratio
        || m_pictureLift != lift || m_pictureDate != date) {
        QImage picture(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        {
            QPainter offscreen(&picture);
            paintWhole(offscreen);
        }
        m_picture = picture;
        m_pictureLift = lift;
        m_pictureDate = date;
    }
    painter.drawImage(QPointF(0, 0), m_picture);
}

void LibraryStickyCard::paintWhole(QPainter& painter) const
{
    if (m_note.state != NoteState::archived) {
        paintCard(painter);
        return;
    }
    // Archived notes: the whole card desaturated and faded.
    const qreal ratio = devicePixelRatioF();
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter offscreen(&image);
        paintCard(offscreen);
    }
    desaturate(image, archivedSaturation);
    painter.save();
    painter.setOpacity(archivedOpacity);
    painter.drawImage(QPointF(0, 0), image);
    painter.restore();
}

void LibraryStickyCard::paintCard(QPainter& painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The lift transform is combined with any existing transform rather than replacing it.
    painter.setTransform(liftTransform(), true);
    const QRectF card = cardRect();
    LibraryPaperFill::paint(painter, card, m_note.color);
    painter.save();
    // The content is clipped to the paper shape, so long text cannot spill past the rounded
    // corners.
    painter.setClipPath(LibraryPaperFill::shape(card), Qt::IntersectClip);
    paintContent(painter, card);
    painter.restore();
    const QColor ink = NoteColors::ink(m_note.color);
    if (m_note.pinned) {
        const double glyph = Icons::glyphPixelSize(11);
        // The badge sits 10 in from the top-right corner, inside the room that pinRoom keeps free
        // in the title.
        const QRectF badge(card.right() - 10 - glyph, card.top() + 10, glyph, glyph);
        Icons::paint(painter, badge, QStringLiteral("pin.fill"), 11, LibraryStyle::withOpacity(ink, 0.72));
    }
    if (m_selected) {
        QPainterPath ring;
        // Inset by half the 1.5 px stroke, so the whole ring stays inside the card.
        ring.addRoundedRect(card.adjusted(0.75, 0.75, -0.75, -0.75), cornerRadius - 0.75, cornerRadius - 0.75);
        painter.strokePath(ring, QPen(LibraryStyle::withOpacity(LibraryChrome::amber(), 0.7), 1.5));
    }
    painter.restore();
}

namespace {

QFont titleFont()
{
    return LibraryStyle::font(16, QFont::Medium);
}

QFont previewFont()
{
    return LibraryStyle::font(13.5, QFont::Normal);
}

QFont dateFont()
{
    // Uses the system's fixed-width font, so the digits of the date keep an even width.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    return font;
}

QFont chipFont()
{
    QFont font = LibraryStyle::font(9.5, QFont::DemiBold);
    // The pixel size of 10 replaces the size asked for on the line above.
    font.setPixelSize(10);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    return font;
}

double chipHeight()
{
    // Leaves 4 px above and below the chip text.
    return QFontMetricsF(chipFont()).height() + 8;
}

} // namespace

QRectF LibraryStickyCard::contentRect() const
{
    return cardRect().adjusted(padLeft, padTop, -padRight, -padBottom);
}

// Repeats the title and footer sizing from paintContent; both must change together. Its height
// never goes below 0.
QRectF LibraryStickyCard::previewArea() const
{
    const QRectF content = contentRect();
    const double titleWidth = content.width() - (m_note.pinned ? pinRoom : 0);
    const QFontMetricsF titleMetrics(titleFont());
    const double titleHeight = static_cast<double>(wrappedLines(displayTitle(), titleFont(), titleWidth, 2).size())
        * titleMetrics.lineSpacing();
    const QFontMetricsF dateMetrics(dateFont());
    const double footerHeight
        = m_note.tags.isEmpty() ? dateMetrics.height() : std::max(chipHeight(), dateMetrics.height());
    const double top = content.top() + titleHeight + stackSpacing;
    const double bottom = content.bottom() - footerHeight - stackSpacing;
    return QRectF(content.left(), top, content.width(), std::max(0.0, bottom - top));
}

QList<LibraryStickyCard::PreviewRow> LibraryStickyCard::previewRows() const
{
    // Only whole lines: a line is drawn when all of it fits above the footer.
    const QRectF area = previewArea();
    const QFontMetricsF metrics(previewFont());
    QList<PreviewRow> rows;
    double y = area.top();
    for (const LibraryBodyPreview::Line& line : previewLines()) {
        const double room = area.bottom() - y;
        // Example: with a font height of 17, a line spacing of 18 and 40 px of room, 1 + floor(23
        // / 18) = 2 lines fit. With 16 px of room none fit, and the loop stops.
        const int fitting = room < metrics.height()
            ? 0
            : 1 + static_cast<int>(std::floor((room - metrics.height()) / metrics.lineSpacing()));
        if (fitting == 0) {
            break;
        }
        const bool check = line.kind == LibraryBodyPreview::Line::Kind::check;
        // Check rows are indented 20 to leave room for the 12 px box drawn to their left.
        const double left = check ? area.left() + 20 : area.left();
        const QStringList texts = wrappedLines(line.text, previewFont(), area.right() - left, std::min(2, fitting));
        rows.append({ line, QRectF(left, y, area.right() - left, metrics.lineSpacing() * texts.size()), texts });
        // A check row takes at least 14 px, so a short text does not crowd the box. Each row adds
        // a 4 px gap.
        y += std::max(metrics.lineSpacing() * texts.size(), check ? 14.0 : 0.0) + 4;
    }
    return rows;
}

// One rect per drawn text line, each as tall as the font rather than the line spacing, in the
// card's resting coordinates.
QList<QRectF> LibraryStickyCard::previewLineRects() const
{
    const QFontMetricsF metrics(previewFont());
    QList<QRectF> rects;
    for (const PreviewRow& row : previewRows()) {
        for (qsizetype i = 0; i < row.texts.size(); ++i) {
            rects.append(QRectF(
                row.rect.left(), row.rect.top() + i * metrics.lineSpacing(), row.rect.width(), metrics.height()));
        }
    }
    return rects;
}

void LibraryStickyCard::paintContent(QPainter& painter, const QRectF& card) const
{
    const QColor ink = NoteColors::ink(m_note.color);
    const QColor paper = NoteColors::fill(m_note.color);
    // Built from the rect passed in. previewRows works from cardRect(), and the shift below moves
    // its rows onto this rect. When paintCard passes cardRect(), the shift is 0.
    const QRectF content = card.adjusted(padLeft, padTop, -padRight, -padBottom);

    // Title.
    const double titleWidth = content.width() - (m_note.pinned ? pinRoom : 0);
    drawLines(painter, displayTitle(), titleFont(), ink, content.left(), content.top(), titleWidth, 2);

    // Footer, its items on one bottom line.
    const QFont date = dateFont();
    const QFontMetricsF dateMetrics(date);
    const QString dateLabel = dateText();
    const double dateWidth = dateMetrics.horizontalAdvance(dateLabel);
    const QFont chip = chipFont();
    const QFontMetricsF chipMetrics(chip);
    const double chipTall = chipHeight();
    const double bottom = content.bottom();
    painter.setFont(date);
    painter.setPen(LibraryStyle::withOpacity(ink, 0.5));
    // The date is right-aligned, with its descender resting on the content's bottom edge.
    painter.drawText(QPointF(content.right() - dateWidth, bottom - dateMetrics.descent()), dateLabel);
    if (!m_note.tags.isEmpty()) {
        // Chips run from the left edge up to 8 px before the date. The clip cuts off a chip that
        // runs past that limit.
        const double chipsRight = content.right() - dateWidth - stackSpacing;
        painter.save();
        painter.setClipRect(
            QRectF(content.left(), bottom - chipTall - 1, std::max(0.0, chipsRight - content.left()), chipTall + 2),
            Qt::IntersectClip);
        double x = content.left();
        for (const QString& tag : m_note.tags) {
            // Stops once a chip would start at or past the limit. A chip that starts before it is
            // drawn and then cut by the clip.
            if (x >= chipsRight) {
                break;
            }
            const QString label = QStringLiteral("#") + tag;
            const double width = chipMetrics.horizontalAdvance(label) + 14;
            const QRectF chipRect(x, bottom - chipTall, width, chipTall);
            QPainterPath capsule;
            capsule.addRoundedRect(chipRect, chipTall / 2, chipTall / 2);
            painter.fillPath(capsule, LibraryStyle::withOpacity(ink, 0.1));
            painter.setFont(chip);
            painter.setPen(LibraryStyle::withOpacity(ink, 0.8));
            painter.drawText(chipRect, Qt::AlignCenter, label);
            x += width + 4;
        }
        painter.restore();
    }

    // Preview, between the title and the footer, in whole lines.
    const QFont lineFont = previewFont();
    const QFontMetricsF metrics(lineFont);
    const QPointF shift = card.topLeft() - cardRect().topLeft();
    for (const PreviewRow& row : previewRows()) {
        const QRectF place = row.rect.translated(shift);
        if (row.line.kind == LibraryBodyPreview::Line::Kind::check) {
            // The box sits 2 below the top, against the first line of the text.
            paintCheckbox(painter, QRectF(place.left() - 20, place.top() + 2 + (metrics.height() - 16) / 2, 12, 12),
                row.line.checked, ink, paper);
            // Checked items are faded to 0.55 and struck through with a fainter ink.
            drawRowLines(painter, row.texts, lineFont, LibraryStyle::withOpacity(ink, row.line.checked ? 0.55 : 1),
                place.left(), place.top(), row.line.checked, LibraryStyle::withOpacity(ink, 0.45));
        } else {
            drawRowLines(painter, row.texts, lineFont, ink, place.left(), place.top());
        }
    }
}

void LibraryStickyCard::mouseMoveEvent(QMouseEvent* event)
{
    // Hover is tested against the resting shape, not the lifted one used for clicks.
    setHovered(LibraryPaperFill::shape(cardRect()).contains(event->position()));
    QWidget::mouseMoveEvent(event);
}

void LibraryStickyCard::leaveEvent(QEvent* event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void LibraryStickyCard::mousePressEvent(QMouseEvent* event)
{
    // Only a left press on the card's drawn shape is taken. Any other press is ignored, so Qt
    // passes it on to the parent.
    m_pressInside = event->button() == Qt::LeftButton && currentShape().contains(event->position());
    if (!m_pressInside) {
        event->ignore();
    }
}

void LibraryStickyCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressInside || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressInside = false;
    // A release after dragging off the card ends the press without a click.
    if (!currentShape().contains(event->position())) {
        return;
    }
    if (m_clickTask && m_clickTask->isPending()) {
        return; // the second click of a double click
    }
    // A second click within the interval makes it a double click instead.
    m_clickTask = m_clock.schedule(QApplication::doubleClickInterval() / 1000.0, [this] { singleClick(); });
}

void LibraryStickyCard::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !currentShape().contains(event->position())) {
        event->ignore();
        return;
    }
    // Cancelling the pending task stops the single click from also selecting the note and
    // presenting the editor.
    m_clickTask.reset();
    m_model.openNote(m_note.id);
}

void LibraryStickyCard::singleClick()
{
    m_model.setSelectedID(m_note.id);
    m_model.setEditorPresented(true);
}

void LibraryStickyCard::contextMenuEvent(QContextMenuEvent* event)
{
    if (!currentShape().contains(event->pos())) {
        event->ignore();
        return;
    }
    // Only one menu stays open per card. Closing the old one deletes it, because it was set to
    // delete on close.
    if (m_menu) {
        m_menu->close();
    }
    QMenu* menu = makeContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_menu = menu;
    menu->popup(event->globalPos());
}

QMenu* LibraryStickyCard::makeContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const QUuid id = m_note.id;
    // The actions capture the model through a QPointer and the note by id, not the card. An action
    // chosen after the model is destroyed does nothing, and one chosen after the card changes
    // still targets the same note.
    QPointer<LibraryModel> model(&m_model);
    // Each action works on the note as the store holds it when chosen.
    connect(menu->addAction(QStringLiteral("Open as Sticky")), &QAction::triggered, menu, [model, id] {
        if (model) {
            model->openNote(id);
        }
    });
    connect(menu->addAction(m_note.pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin")), &QAction::triggered, menu,
        [model, id] {
            if (!model) {
                return;
            }
            if (const std::optional<Note> stored = model->store()->note(id)) {
                // Toggles from the stored pinned flag, not the card's copy. Nothing happens if the
                // note is no longer in the store.
                model->store()->setPinned(id, !stored->pinned);
            }
        });
    const bool archived = m_note.state == NoteState::archived;
    connect(menu->addAction(archived ? QStringLiteral("Restore") : QStringLiteral("Archive")), &QAction::triggered,
        menu, [model, id] {
            if (model) {
                model->archiveOrRestore(id);
            }
        });
    QMenu* colours = menu->addMenu(QStringLiteral("Colour"));
    for (const NoteColor color : NoteColors::allCases) {
        // The note's current colour gets a check-mark icon; every other colour gets a plain dot.
        const bool current = color == m_note.color;
        const QIcon icon
            = Icons::icon(current ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle.fill"), 12,
                NoteColors::fill(color));
        QAction* item = colours->addAction(icon, LibraryStyle::capitalized(NoteColors::rawValue(color)));
        connect(item, &QAction::triggered, menu, [model, id, color] {
            if (model) {
                model->setColor(color, id);
            }
        });
    }
    menu->addSeparator();
    QAction* remove = menu->addAction(QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("destructive"));
    connect(remove, &QAction::triggered, menu, [model, id] {
        if (model) {
            model->deleteNote(id);
        }
    });
    // The menu is owned by `parent`. contextMenuEvent also marks it to be deleted on close.
    return menu;
}

} // namespace pindory
