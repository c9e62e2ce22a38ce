#pragma once

#include <QAccessible>
#include <QWidget>

#include <optional>

namespace pindory {

// A plain container widget that decides what assistive technology (a screen
// reader) is told about what it holds:
//  - read as one element: the group reports its own accessible name and the
//    given role and none of its children, so a row of texts is read once,
//    as one item, instead of piece by piece;
//  - hidden children: a child given to hideChild() is decoration and is left
//    out of the group's accessible children.
class AccessibleGroup : public QWidget {
    Q_OBJECT
public:
    explicit AccessibleGroup(QWidget* parent = nullptr);
    ~AccessibleGroup() override;

    void setReadAsOne(QAccessible::Role role);
    std::optional<QAccessible::Role> readAsOne() const { return m_readAsOne; }

    // The child (a widget whose parent is this group) is not reported.
    void hideChild(QWidget* child);
    bool isChildHidden(const QWidget* child) const;

private:
    std::optional<QAccessible::Role> m_readAsOne;
    QList<const QWidget*> m_hidden;
};

} // namespace pindory
