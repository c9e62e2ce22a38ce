/*
 * Stands for one card as a virtual child of the grid. It keeps only a guarded grid pointer and the
 * note's id, and every query looks up the note's position again through the grid's indexOf. Once
 * the note leaves the listing or the grid is destroyed, the interface reports itself invalid,
 * returns empty text and rect, and ignores actions.
 */
#include "LibraryCardAccessible.h"

#include "LibraryCardGrid.h"
#include "NotePlacement.h"

#include <QWidget>
#include <QWindow>

namespace pindory {

LibraryCardAccessible::LibraryCardAccessible(LibraryCardGrid* grid, const QUuid& noteID)
    : m_grid(grid)
    , m_noteID(noteID)
{
}

qsizetype LibraryCardAccessible::index() const
{
    return m_grid ? m_grid->indexOf(m_noteID) : -1;
}

bool LibraryCardAccessible::isValid() const
{
    return index() >= 0;
}

QObject* LibraryCardAccessible::object() const
{
    // No QObject backs a single card; the grid widget supplies the parent interface.
    return nullptr;
}

QWindow* LibraryCardAccessible::window() const
{
    // The handle of the grid's top-level window, which is null while that window has no native
    // window.
    return m_grid ? m_grid->window()->windowHandle() : nullptr;
}

QAccessibleInterface* LibraryCardAccessible::parent() const
{
    return m_grid ? QAccessible::queryAccessibleInterface(m_grid.data()) : nullptr;
}

QAccessibleInterface* LibraryCardAccessible::child(int) const
{
    return nullptr;
}

int LibraryCardAccessible::childCount() const
{
    return 0;
}

int LibraryCardAccessible::indexOfChild(const QAccessibleInterface*) const
{
    return -1;
}

QAccessibleInterface* LibraryCardAccessible::childAt(int, int) const
{
    return nullptr;
}

QString LibraryCardAccessible::text(QAccessible::Text kind) const
{
    const qsizetype at = index();
    if (at < 0) {
        return {};
    }
    const Note& note = m_grid->listed().at(at);
    switch (kind) {
    case QAccessible::Name:
        return NotePlacement::displayTitle(note.title, note.body);
    case QAccessible::Description:
        return note.pinned ? QStringLiteral("Pinned") : QString();
    default:
        return {};
    }
}

void LibraryCardAccessible::setText(QAccessible::Text, const QString&)
{
}

QRect LibraryCardAccessible::rect() const
{
    const qsizetype at = index();
    if (at < 0) {
        return {};
    }
    const QRect card = m_grid->noteRect(at);
    // noteRect is in viewport coordinates, already shifted by the scroll offset, so mapping its
    // corner gives the screen rect that assistive tools expect.
    return QRect(m_grid->viewport()->mapToGlobal(card.topLeft()), card.size());
}

QAccessible::Role LibraryCardAccessible::role() const
{
    return QAccessible::Button;
}

QAccessible::State LibraryCardAccessible::state() const
{
    QAccessible::State state;
    const qsizetype at = index();
    if (at < 0) {
        state.invalid = true;
        return state;
    }
    state.focusable = true;
    state.selectable = true;
    const bool selected = m_grid->selectedID() == m_noteID;
    state.selected = selected;
    state.focused = selected && m_grid->hasFocus();
    // A card scrolled out of the viewport, or any card of a hidden grid, is flagged both invisible
    // and offscreen.
    if (!m_grid->viewport()->rect().intersects(m_grid->noteRect(at)) || !m_grid->isVisible()) {
        state.invisible = true;
        state.offscreen = true;
    }
    return state;
}

void* LibraryCardAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface) {
        // Only the action interface is offered; every other type gives null.
        return static_cast<QAccessibleActionInterface*>(this);
    }
    return nullptr;
}

QStringList LibraryCardAccessible::actionNames() const
{
    return { pressAction() };
}

void LibraryCardAccessible::doAction(const QString& actionName)
{
    // isValid is checked again because the note may have left the listing since the action was
    // offered.
    if (actionName == pressAction() && isValid()) {
        m_grid->activate(m_noteID);
    }
}

QStringList LibraryCardAccessible::keyBindingsForAction(const QString&) const
{
    return {};
}

} // namespace pindory
