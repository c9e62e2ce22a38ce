/*
 * Turns a DeckModel into positioned child widgets and animates them. Each widget is wrapped in a
 * Piece that holds its layout rectangle and a MotionValue running from 0 (hidden) to 1 (shown).
 * Every change of that value runs applyProgress, which sets the widget's geometry, its opacity and
 * whether it takes clicks. Any model signal or resize runs sync, which creates, reuses or removes
 * card views by note id, places each piece and decides from the presentation and the revealed
 * count what shows. It then restacks the pieces by zIndex. The first full sync applies states at
 * once; later ones animate.
 */
#include "DeckRootView.h"

#include "DeckModel.h"
#include "FanCardView.h"
#include "MotionValue.h"
#include "OverflowCardView.h"
#include "PillView.h"
#include "PlusControlView.h"

#include <QGraphicsOpacityEffect>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace pindory {

// One drawn element and its animation. progress serves both as its opacity and, for sliding
// pieces, as how far in from the edge the piece has come.
struct DeckRootView::Piece {
    QWidget* widget = nullptr;
    // Cards and the chip slide in from beyond the screen edge; the pill and
    // the plus control only fade.
    bool slides = false;
    bool shown = false;
    // The layout rectangle in this view's coordinates.
    QRectF place;
    // Owned by the piece. Its valueChanged connection is made in makePiece.
    std::unique_ptr<MotionValue> progress;
};

DeckRootView::DeckRootView(DeckModel* model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setAttribute(Qt::WA_NoSystemBackground);
    // Without a model, the pill and plus are built for the right edge with no notes. sync then
    // returns at once, so nothing is placed.
    const EdgeSide edge = model ? model->edge() : EdgeSide::right;

    m_pill = new PillView(model ? model->dashNotes() : QList<Note>(), edge, this);
    connect(m_pill, &PillView::tapped, this, &DeckRootView::pillClicked);
    m_pillPiece = makePiece(m_pill, false);

    m_plus = new PlusControlView(edge, this);
    connect(m_plus, &PlusControlView::clicked, this, &DeckRootView::newNoteRequested);
    m_plusPiece = makePiece(m_plus, false);

    if (model) {
        const auto resync = [this] { sync(); };
        connect(model, &DeckModel::presentationChanged, this, resync);
        connect(model, &DeckModel::revealedCountChanged, this, resync);
        connect(model, &DeckModel::edgeChanged, this, resync);
        connect(model, &DeckModel::dashNotesChanged, this, resync);
        connect(model, &DeckModel::visibleNotesChanged, this, resync);
        connect(model, &DeckModel::overflowCountChanged, this, resync);
        connect(model, &DeckModel::reduceMotionChanged, this, resync);
        connect(model, &DeckModel::layoutChanged, this, resync);
    }
    sync();
}

DeckRootView::~DeckRootView() = default;

std::unique_ptr<DeckRootView::Piece> DeckRootView::makePiece(QWidget* widget, bool slides)
{
    // The pill fades itself through PillView::setOpacity in applyProgress, so only the other
    // pieces get an opacity effect.
    if (widget != m_pill) {
        widget->setGraphicsEffect(new QGraphicsOpacityEffect(widget));
    }
    auto piece = std::make_unique<Piece>();
    piece->widget = widget;
    piece->slides = slides;
    // The lambda captures the raw pointer. It stays valid because the MotionValue, the
    // connection's sender, belongs to the same Piece and is destroyed with it.
    Piece* raw = piece.get();
    piece->progress = std::make_unique<MotionValue>(0.0);
    connect(piece->progress.get(), &MotionValue::valueChanged, this, [this, raw] { applyProgress(*raw); });
    return piece;
}

QList<FanCardView*> DeckRootView::cards() const
{
    QList<FanCardView*> list;
    for (const QUuid& id : m_cardOrder) {
        // sync replaces m_cardOrder and m_cards together, so every id here has a piece.
        list.append(static_cast<FanCardView*>(m_cards.value(id)->widget));
    }
    return list;
}

FanCardView* DeckRootView::card(const QUuid& noteID) const
{
    const auto found = m_cards.constFind(noteID);
    return found == m_cards.constEnd() ? nullptr : static_cast<FanCardView*>(found.value()->widget);
}

bool DeckRootView::isCardShown(int index) const
{
    // Indexes count in deck order, with 0 as the top card. An out-of-range index answers false.
    return index >= 0 && index < m_cardOrder.size() && m_cards.value(m_cardOrder.at(index))->shown;
}

bool DeckRootView::isOverflowShown() const
{
    return m_overflowPiece && m_overflowPiece->shown;
}

bool DeckRootView::isPlusShown() const
{
    return m_plusPiece->shown;
}

bool DeckRootView::isPillShown() const
{
    return m_pillPiece->shown;
}

DeckRootView::Piece* DeckRootView::pieceOf(const QWidget* widget) const
{
    if (widget == m_pill) {
        return m_pillPiece.get();
    }
    if (widget == m_plus) {
        return m_plusPiece.get();
    }
    if (m_overflowPiece && widget == m_overflow) {
        return m_overflowPiece.get();
    }
    for (const auto& piece : m_cards) {
        if (piece->widget == widget) {
            return piece.get();
        }
    }
    return nullptr;
}

double DeckRootView::opacity(const QWidget* piece) const
{
    const Piece* found = pieceOf(piece);
    return found ? found->progress->value() : 0;
}

double DeckRootView::offset(const QWidget* piece) const
{
    const Piece* found = pieceOf(piece);
    // Only sliding pieces move, and never under reduce motion or without a model.
    if (!found || !found->slides || !m_model || m_model->reduceMotion()) {
        return 0;
    }
    // On the right edge with a 300-wide panel and progress 0.25, the offset is 0.75 × 300 = 225
    // toward the edge. At progress 1 it is 0. On the left edge the sign flips.
    const double direction = m_model->edge() == EdgeSide::right ? 1 : -1;
    return (1 - found->progress->value()) * slideDistance() * direction;
}

int DeckRootView::zIndex(const QWidget* piece) const
{
    if (piece == m_pill) {
        return pillZ;
    }
    if (piece == m_plus) {
        return plusZ;
    }
    if (m_overflow && piece == m_overflow) {
        return overflowZ;
    }
    const int count = static_cast<int>(m_cardOrder.size());
    for (int index = 0; index < count; ++index) {
        const QUuid& id = m_cardOrder.at(index);
        if (m_cards.value(id)->widget == piece) {
            // Cards count down from the top. With 3 cards, the top one gets 3 − 0 + 2 = 5 and the
            // last gets 3, all above overflowZ 1. A hovered card jumps to 40, still under the plus
            // (50) and the pill (100).
            return m_hoveredNoteID == id ? hoveredCardZ : count - index + 2;
        }
    }
    return 0;
}

void DeckRootView::finishAnimations()
{
    // Each piece's progress jumps to its target. Cards and the pill also end their own internal
    // animations.
    m_pillPiece->progress->finish();
    m_plusPiece->progress->finish();
    if (m_overflowPiece) {
        m_overflowPiece->progress->finish();
    }
    for (const auto& piece : m_cards) {
        piece->progress->finish();
        static_cast<FanCardView*>(piece->widget)->finishAnimations();
    }
    m_pill->finishAnimations();
}

void DeckRootView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A resize moves origin(), so every piece is placed again.
    sync();
}

QPointF DeckRootView::origin() const
{
    if (!m_model) {
        return {};
    }
    const Rect& panel = m_model->layout().panelFrame;
    // The layout's panel frame is centred in this view. A 320×200 view with a 300×180 panel frame
    // puts the origin at (10, 10).
    return QPointF((width() - panel.width) / 2, (height() - panel.height) / 2);
}

double DeckRootView::slideDistance() const
{
    // Sliding pieces start one panel width from their place, on the side of the edge.
    return m_model ? m_model->layout().panelFrame.width : 0;
}

void DeckRootView::place(Piece& piece, const Rect& layoutRect)
{
    // The layout counts y upward from the panel's bottom, the view downward from its top.
    const double panelHeight = m_model->layout().panelFrame.height;
    const QPointF start = origin();
    // With panel height 180, origin (10, 10) and a layout rect of y 20 and height 40, the top
    // lands at 10 + 180 − 20 − 40 = 130.
    piece.place = QRectF(start.x() + layoutRect.x, start.y() + panelHeight - layoutRect.y - layoutRect.height,
        layoutRect.width, layoutRect.height);
    applyProgress(piece);
}

void DeckRootView::applyShown(Piece& piece, bool shown, bool animate)
{
    // A change of target always gets through. An unanimated call also gets through when the value
    // sits off its target. A fresh piece at 0 that is shown without animation therefore jumps
    // straight to 1, and a piece caught mid-animation is snapped.
    if (piece.shown != shown || (!animate && piece.progress->value() != (shown ? 1.0 : 0.0))) {
        piece.shown = shown;
        const double target = shown ? 1.0 : 0.0;
        if (animate) {
            piece.progress->animateTo(target, Motion::movement(m_model && m_model->reduceMotion()));
        } else {
            piece.progress->setValue(target);
        }
    }
    applyProgress(piece);
}

void DeckRootView::applyProgress(Piece& piece)
{
    const double visibility = piece.progress->value();
    const double shift = offset(piece.widget);
    if (piece.widget == m_pill) {
        // The pill is not moved as a widget. It gets its rectangle, opacity and hit flag and draws
        // itself, and it takes hits only once it is more than half visible.
        m_pill->setPillRect(piece.place);
        m_pill->setOpacity(visibility);
        m_pill->setTakesHits(visibility > 0.5);
        return;
    }
    const QRectF at = piece.place.translated(shift, 0);
    // Coordinates are rounded rather than truncated: an x of 12.5 becomes 13.
    piece.widget->setGeometry(QRect(static_cast<int>(std::lround(at.x())), static_cast<int>(std::lround(at.y())),
        static_cast<int>(std::lround(at.width())), static_cast<int>(std::lround(at.height()))));
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(piece.widget->graphicsEffect())) {
        effect->setOpacity(visibility);
        // The effect is switched off at full opacity, so a fully shown piece is painted without
        // it.
        effect->setEnabled(visibility < 1);
    }
    // At 0 the widget is hidden, so a fully faded piece neither paints nor takes clicks.
    piece.widget->setVisible(visibility > 0);
    if (piece.widget == m_plus) {
        // The plus stops taking clicks at half faded or less, the same 0.5 threshold the pill
        // uses.
        m_plus->setAttribute(Qt::WA_TransparentForMouseEvents, visibility <= 0.5);
    }
}

void DeckRootView::sync()
{
    if (!m_model) {
        return;
    }
    const DeckLayout& layout = m_model->layout();
    const EdgeSide edge = m_model->edge();
    const bool reduceMotion = m_model->reduceMotion();
    const bool fanned = m_model->presentation() == DeckPresentation::fan;
    const int revealed = m_model->revealedCount();
    // m_built becomes true at the end of the first sync that passes the model check, so that first
    // sync sets every piece without animating.
    const bool animate = m_built;

    // The cards: one per visible note that has a place in the layout.
    const QList<Note>& notes = m_model->visibleNotes();
    // Notes beyond the layout's card frames get no card. For example, 10 notes with 8 frames give
    // 8 cards.
    const int cardCount = static_cast<int>(std::min(notes.size(), layout.cardFrames.size()));
    QList<QUuid> order;
    // A piece that appears takes its state at once; only changes animate.
    QSet<const Piece*> fresh;
    for (int index = 0; index < cardCount; ++index) {
        const Note& note = notes.at(index);
        order.append(note.id);
        auto found = m_cards.find(note.id);
        if (found == m_cards.end()) {
            const QUuid id = note.id;
            auto* view = new FanCardView(note, edge, reduceMotion, this);
            // The id is captured by value, so the slot does not depend on the note list or the
            // hash staying unchanged.
            connect(view, &FanCardView::clicked, this, [this, id] { Q_EMIT noteSelected(id); });
            connect(
                view, &FanCardView::hoveredChanged, this, [this, id](bool hovered) { setHoveredNote(id, hovered); });
            // The new piece also goes into fresh, so its first state below is set without
            // animation.
            found = m_cards.insert(note.id, makePiece(view, true));
            fresh.insert(found.value().get());
        }
        auto* view = static_cast<FanCardView*>(found.value()->widget);
        view->setNote(note);
        view->setEdge(edge);
        view->setReduceMotion(reduceMotion);
    }
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        // Cards whose note left the window are dropped. A hover on a dropped card is cleared so
        // that restack no longer looks for it.
        if (!order.contains(it.key())) {
            // Removed later: the card may be in the middle of its own click.
            it.value()->widget->hide();
            it.value()->widget->deleteLater();
            if (m_hoveredNoteID == it.key()) {
                m_hoveredNoteID.reset();
            }
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    m_cardOrder = order;
    for (int index = 0; index < cardCount; ++index) {
        Piece& piece = *m_cards.value(order.at(index));
        place(piece, layout.cardFrames.at(index));
        // Without reduce motion, cards show one by one as revealed grows: revealed 2 shows cards 0
        // and 1. With reduce motion, all cards show together while fanned.
        const bool shown = reduceMotion ? fanned : index < revealed;
        applyShown(piece, shown, animate && !fresh.contains(&piece));
        // Hit-taking follows the target state, not the animation, so a card that is fading out
        // stops taking clicks at once.
        static_cast<FanCardView*>(piece.widget)->setTakesHits(shown);
    }

    // The overflow chip, while there is an overflow.
    const bool hasOverflow = layout.overflowFrame.has_value() && m_model->overflowCount() >= 1;
    if (hasOverflow && !m_overflow) {
        m_overflow = new OverflowCardView(m_model->overflowCount(), this);
        connect(m_overflow, &OverflowCardView::clicked, this, &DeckRootView::revealMoreRequested);
        m_overflowPiece = makePiece(m_overflow, true);
        fresh.insert(m_overflowPiece.get());
    } else if (!hasOverflow && m_overflow) {
        m_overflow->hide();
        m_overflow->deleteLater();
        m_overflow = nullptr;
        m_overflowPiece.reset();
    }
    if (m_overflow) {
        m_overflow->setCount(m_model->overflowCount());
        place(*m_overflowPiece, *layout.overflowFrame);
        // The chip is the slot after the last visible note. With 5 visible notes it shows once
        // revealed reaches 6.
        const bool shown = reduceMotion ? fanned : static_cast<int>(notes.size()) < revealed;
        applyShown(*m_overflowPiece, shown, animate && !fresh.contains(m_overflowPiece.get()));
        // As with the cards, the chip ignores clicks as soon as it is meant to hide.
        m_overflow->setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    }

    // The plus control and the pill.
    m_plus->setEdge(edge);
    place(*m_plusPiece, layout.plusFrame);
    // The plus shows once any slot is revealed and the pill only while none is, so they trade
    // places. Under reduce motion, the fan presentation decides for both.
    applyShown(*m_plusPiece, reduceMotion ? fanned : revealed > 0, animate);

    m_pill->setNotes(m_model->dashNotes());
    m_pill->setEdge(edge);
    place(*m_pillPiece, layout.pillFrame);
    applyShown(*m_pillPiece, reduceMotion ? !fanned : revealed == 0, animate);

    // Restacking comes after all pieces exist, so new cards and a new chip get their order at
    // once.
    restack();
    m_built = true;
}

void DeckRootView::restack()
{
    // Lowest first, so that each raise() puts the next piece above the last;
    // equal values keep their declaration order.
    QList<QWidget*> pieces;
    pieces.append(m_pill);
    for (FanCardView* view : cards()) {
        pieces.append(view);
    }
    if (m_overflow) {
        pieces.append(m_overflow);
    }
    pieces.append(m_plus);
    std::stable_sort(
        pieces.begin(), pieces.end(), [this](const QWidget* a, const QWidget* b) { return zIndex(a) < zIndex(b); });
    for (QWidget* piece : pieces) {
        piece->raise();
    }
}

void DeckRootView::setHoveredNote(const QUuid& id, bool hovered)
{
    // A hover-out clears the record only if it still belongs to this card. That way a hover-out
    // from one card that arrives after another card's hover-in does not undo it.
    if (hovered) {
        m_hoveredNoteID = id;
    } else if (m_hoveredNoteID == id) {
        m_hoveredNoteID.reset();
    }
    // Restacking lifts the hovered card to hoveredCardZ, or lets it fall back to its deck
    // position.
    restack();
}

} // namespace pindory
