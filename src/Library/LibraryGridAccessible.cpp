/*
 * Exposes the card grid to assistive technology as a list whose children are created on demand,
 * one LibraryCardAccessible per listed note. Each child is registered with QAccessible and cached
 * by note id, so repeated queries return the same interface while it is still registered. Index,
 * hit testing and focus are all answered from the grid's current listing rather than from card
 * widgets.
 */
#include "LibraryGridAccessible.h"

#include "LibraryCardAccessible.h"
#include "LibraryCardGrid.h"

namespace pindory {

namespace {

QAccessibleInterface* gridFactory(const QString& key, QObject* object)
{
    // Only an exact match of the grid's class name is handled; null tells Qt to try other
    // factories.
    if (key == QLatin1String(LibraryCardGrid::staticMetaObject.className())) {
        if (auto* grid = qobject_cast<LibraryCardGrid*>(object)) {
            return new LibraryGridAccessible(grid);
        }
    }
    return nullptr;
}

} // namespace

void LibraryGridAccessible::install()
{
    QAccessible::installFactory(gridFactory);
}

LibraryGridAccessible::LibraryGridAccessible(LibraryCardGrid* grid)
    : QAccessibleWidget(grid, QAccessible::List)
{
}

LibraryGridAccessible::~LibraryGridAccessible()
{
    // Deletes every item interface this list registered; ids whose interface is already gone are
    // looked up by Qt and skipped there.
    for (const QAccessible::Id id : std::as_const(m_items)) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

LibraryCardGrid* LibraryGridAccessible::grid() const
{
    return static_cast<LibraryCardGrid*>(widget());
}

int LibraryGridAccessible::childCount() const
{
    return static_cast<int>(grid()->listed().size());
}

QAccessibleInterface* LibraryGridAccessible::child(int index) const
{
    const LibraryModel::Listing listed = grid()->listed();
    if (index < 0 || index >= listed.size()) {
        return nullptr;
    }
    const QUuid id = listed.at(index).id;
    // A cached id can outlive its interface; when Qt no longer knows it, a new item is made and
    // insert replaces the stale entry.
    if (const auto found = m_items.constFind(id); found != m_items.cend()) {
        if (QAccessibleInterface* item = QAccessible::accessibleInterface(*found)) {
            return item;
        }
    }
    auto* item = new LibraryCardAccessible(grid(), id);
    m_items.insert(id, QAccessible::registerAccessibleInterface(item));
    return item;
}

int LibraryGridAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // Any interface that is not a card item gives -1.
    const auto* item = dynamic_cast<const LibraryCardAccessible*>(child);
    return item ? static_cast<int>(grid()->indexOf(item->noteID())) : -1;
}

QAccessibleInterface* LibraryGridAccessible::childAt(int x, int y) const
{
    // Qt passes screen coordinates; points outside the visible viewport hit no card.
    const QPoint point = grid()->viewport()->mapFromGlobal(QPoint(x, y));
    if (!grid()->viewport()->rect().contains(point)) {
        return nullptr;
    }
    const qsizetype count = grid()->listed().size();
    for (qsizetype index = 0; index < count; ++index) {
        const QRect card = grid()->noteRect(index);
        // Card tops grow with the index, so the scan stops at the first card starting below the
        // point.
        if (card.top() > point.y()) {
            break;
        }
        if (card.contains(point)) {
            return child(static_cast<int>(index));
        }
    }
    return nullptr;
}

QAccessibleInterface* LibraryGridAccessible::focusChild() const
{
    // Reports a focused item only while the grid has keyboard focus and the selected note is
    // listed.
    if (!grid()->hasFocus()) {
        return nullptr;
    }
    const qsizetype index = grid()->indexOf(grid()->selectedID());
    return index < 0 ? nullptr : child(static_cast<int>(index));
}

} // namespace pindory
