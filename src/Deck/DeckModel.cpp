#include "DeckModel.h"

namespace pindory {

DeckModel::DeckModel(QObject* parent) : QObject(parent) {}

DeckModel::~DeckModel() = default;

void DeckModel::setPresentation(DeckPresentation presentation)
{
    if (m_presentation != presentation) {
        m_presentation = presentation;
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
    if (m_edge != edge) {
        m_edge = edge;
        Q_EMIT edgeChanged(edge);
    }
}

void DeckModel::setDashNotes(const QList<Note>& notes)
{
    if (m_dashNotes != notes) {
        m_dashNotes = notes;
        Q_EMIT dashNotesChanged();
    }
}

void DeckModel::setVisibleNotes(const QList<Note>& notes)
{
    if (m_visibleNotes != notes) {
        m_visibleNotes = notes;
        Q_EMIT visibleNotesChanged();
    }
}

void DeckModel::setOverflowCount(int count)
{
    if (m_overflowCount != count) {
        m_overflowCount = count;
        Q_EMIT overflowCountChanged(count);
    }
}

void DeckModel::setReduceMotion(bool reduceMotion)
{
    if (m_reduceMotion != reduceMotion) {
        m_reduceMotion = reduceMotion;
        Q_EMIT reduceMotionChanged(reduceMotion);
    }
}

void DeckModel::setLayout(const DeckLayout& layout)
{
    if (!(m_layout == layout)) {
        m_layout = layout;
        Q_EMIT layoutChanged();
    }
}

} // namespace pindory
