/*
 * Gives AccessibleGroup its own accessibility interface. Each group's constructor registers
 * groupFactory(), which builds an AccessibleGroupInterface for an AccessibleGroup. When a role is
 * set with setReadAsOne(), the group reports that role and no children, so it is presented as one
 * element. Otherwise it is a Grouping whose children are its widget children that are not windows
 * and were not passed to hideChild(). The child list is rebuilt on each query, so changes take
 * effect at the next query.
 */
#include "AccessibleGroup.h"

#include <QAccessibleWidget>

namespace pindory {

namespace {

// The accessible side of an AccessibleGroup.
class AccessibleGroupInterface : public QAccessibleWidget {
public:
    explicit AccessibleGroupInterface(AccessibleGroup* group)
        : QAccessibleWidget(group, QAccessible::Grouping)
    {
    }

    // With no read-as-one role set, the group reports Grouping.
    QAccessible::Role role() const override { return group()->readAsOne().value_or(QAccessible::Grouping); }

    AccessibleGroup* group() const { return static_cast<AccessibleGroup*>(widget()); }

    QList<QWidget*> shownChildren() const
    {
        QList<QWidget*> result;
        // A group read as one reports no children.
        if (group()->readAsOne()) {
            return result;
        }
        // The same children Qt's own widget interface reports, less the hidden ones.
        for (QObject* object : group()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && !child->isWindow() && !group()->isChildHidden(child)) {
                result.append(child);
            }
        }
        return result;
    }

    // Indexes in child() and indexOfChild() refer to this same freshly built order.
    int childCount() const override { return int(shownChildren().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> shown = shownChildren();
        if (index < 0 || index >= shown.size()) {
            return nullptr;
        }
        return QAccessible::queryAccessibleInterface(shown.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType()) {
            return -1;
        }
        // A hidden child or a widget of another parent gives -1.
        return int(shownChildren().indexOf(static_cast<QWidget*>(child->object())));
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (group()->readAsOne()) {
            return nullptr;
        }
        for (QWidget* shown : shownChildren()) {
            QAccessibleInterface* candidate = QAccessible::queryAccessibleInterface(shown);
            // The first shown child in child order whose rectangle holds the point wins.
            if (candidate && candidate->rect().contains(x, y)) {
                return candidate;
            }
        }
        return nullptr;
    }
};

QAccessibleInterface* groupFactory(const QString& key, QObject* object)
{
    // Matches only the AccessibleGroup class name, and qobject_cast() confirms the object's type
    // before an interface is built.
    if (key == QLatin1String(AccessibleGroup::staticMetaObject.className())) {
        if (auto* group = qobject_cast<AccessibleGroup*>(object)) {
            return new AccessibleGroupInterface(group);
        }
    }
    return nullptr;
}

} // namespace

AccessibleGroup::AccessibleGroup(QWidget* parent)
    : QWidget(parent)
{
    // Installing twice is a no-op.
    QAccessible::installFactory(groupFactory);
}

AccessibleGroup::~AccessibleGroup() = default;

void AccessibleGroup::setReadAsOne(QAccessible::Role role)
{
    m_readAsOne = role;
}

void AccessibleGroup::hideChild(QWidget* child)
{
    // A null child and repeated calls are ignored, so each child is listed at most once.
    if (child && !m_hidden.contains(child)) {
        m_hidden.append(child);
    }
}

bool AccessibleGroup::isChildHidden(const QWidget* child) const
{
    return m_hidden.contains(child);
}

} // namespace pindory
