/*
 * Implements the deck's observable state. Each setter stores a value and emits its change signal
 * only when the stored value differs, using the replace helper's equality test. stepRevealedCount
 * is the one path that emits regardless, and setRevealedCount reaches it only for a new count.
 * setContents writes seven values in one pass and then emits their signals in a fixed order, so a
 * listener woken by any one signal already reads the whole new state.
 */
#include "DeckModel.h"

namespace pindory {

namespace {

// Stores the value and answers true when it differs from the one held.
template <typename T> bool replace(T& member, const T& value)
{
    // Needs T to have operator==. For QList<Note> that compares the sizes and then each Note in
    // turn.
    if (member == value) {
        return false;
    }
    member = value;
    return true;
}

} // namespace

DeckModel::DeckModel(QObject* parent)
    : QObject(parent)
{
}

DeckModel::~DeckModel() = default;

void DeckModel::setPresentation(DeckPresentation presentation)
{
    if (replace(m_presentation, presentation)) {
        Q_EMIT presentationChanged(presentation);
    }
}

void DeckModel::setRevealedCount(int count)
{
    // The comparison lives here because stepRevealedCount never compares. Setting 3 and then 3
    // again emits once.
    if (m_revealedCount != count) {
        stepRevealedCount(count);
    }
}

void DeckModel::stepRevealedCount(int count)
{
    m_revealedCount = count;
    Q_EMIT revealedCountChanged(count);
}

void DeckModel::setEdge(EdgeSide edge)
{
    if (replace(m_edge, edge)) {
        Q_EMIT edgeChanged(edge);
    }
}

void DeckModel::setDashNotes(const QList<Note>& notes)
{
    if (replace(m_dashNotes, notes)) {
        Q_EMIT dashNotesChanged();
    }
}

void DeckModel::setVisibleNotes(const QList<Note>& notes)
{
    if (replace(m_visibleNotes, notes)) {
        Q_EMIT visibleNotesChanged();
    }
}

void DeckModel::setOverflowCount(int count)
{
    if (replace(m_overflowCount, count)) {
        Q_EMIT overflowCountChanged(count);
    }
}

void DeckModel::setReduceMotion(bool reduceMotion)
{
    if (replace(m_reduceMotion, reduceMotion)) {
        Q_EMIT reduceMotionChanged(reduceMotion);
    }
}

void DeckModel::setLayout(const DeckLayout& layout)
{
    if (replace(m_layout, layout)) {
        Q_EMIT layoutChanged();
    }
}

void DeckModel::setContents(const Contents& contents)
{
    // Every replace runs before any signal and its result is kept. A slot that reads layout()
    // while handling edgeChanged therefore sees the new layout, not the old one.
    const bool edgeChange = replace(m_edge, contents.edge);
    const bool reduceMotionChange = replace(m_reduceMotion, contents.reduceMotion);
    const bool dashChange = replace(m_dashNotes, contents.dashNotes);
    const bool visibleChange = replace(m_visibleNotes, contents.visibleNotes);
    const bool overflowChange = replace(m_overflowCount, contents.overflowCount);
    const bool layoutChange = replace(m_layout, contents.layout);
    const bool revealedChange = replace(m_revealedCount, contents.revealedCount);
    // Signals go out in the order edge, reduce motion, dash notes, visible notes, overflow,
    // layout, revealed count. Presentation is not part of Contents and stays untouched.
    if (edgeChange) {
        Q_EMIT edgeChanged(m_edge);
    }
    if (reduceMotionChange) {
        Q_EMIT reduceMotionChanged(m_reduceMotion);
    }
    if (dashChange) {
        Q_EMIT dashNotesChanged();
    }
    if (visibleChange) {
        Q_EMIT visibleNotesChanged();
    }
    if (overflowChange) {
        Q_EMIT overflowCountChanged(m_overflowCount);
    }
    if (layoutChange) {
        Q_EMIT layoutChanged();
    }
    if (revealedChange) {
        Q_EMIT revealedCountChanged(m_revealedCount);
    }
}

} // namespace pindory
