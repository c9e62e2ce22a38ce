#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QPointer>
#include <QUuid>

namespace pindory {

class LibraryCardGrid;

// One listed note of the card grid as assistive technology reads it: a button
// named with the note's display title (described as "Pinned" when pinned),
// selected when it is the library's selection and focused when, besides, the
// grid has the keyboard focus. Pressing it selects the note and opens the
// editor, as a click on its card does.
class LibraryCardAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    LibraryCardAccessible(LibraryCardGrid* grid, const QUuid& noteID);

    const QUuid& noteID() const { return m_noteID; }

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text kind, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    // The position of the note in the listing, else -1.
    qsizetype index() const;

    QPointer<LibraryCardGrid> m_grid;
    QUuid m_noteID;
};

} // namespace pindory
