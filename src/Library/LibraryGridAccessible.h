#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QUuid>

namespace pindory {

class LibraryCardGrid;

// What assistive technology reads of the card grid: a list whose items are
// every listed note, in list order, whether or not the grid has built a card
// widget for it (it builds them only for the notes in view). Each item is a
// LibraryCardAccessible.
class LibraryGridAccessible : public QAccessibleWidget {
public:
    // Makes Qt ask this class for every card grid; installing twice is a no-op.
    static void install();

    explicit LibraryGridAccessible(LibraryCardGrid* grid);
    ~LibraryGridAccessible() override;

    LibraryCardGrid* grid() const;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    // The item of each note asked for so far, by note id.
    mutable QHash<QUuid, QAccessible::Id> m_items;
};

} // namespace pindory
