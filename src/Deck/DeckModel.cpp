#include "DeckModel.h"

namespace pindory {

namespace {

// Stores the value and answers true when it differs from the one held.
template <typename T>
bool replace(T& member, const T& value)
{
    if (member == value) {
        return false;
    }
    member = value;
    return true;
}

} // namespace

DeckModel::DeckModel(QObject* parent) : QObject(parent) {}

DeckModel::~DeckModel() = default;

void DeckModel::setPresentation(DeckPresentation presentation)
{
    if (replace(m_presentation, presentation)) {
        Q_EMIT presentationChanged(presentation);
    }
}

void DeckModel::setRevealedCount(int count)
{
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

} // namespace pindory
