/*
 * Builds one row per pane in allCases order and turns row clicks and Up, Down, Home and End into
 * paneChosen without moving the highlight; setCurrent moves it, checking the matching row and
 * redrawing the focus ring. Accessibility interfaces installed as a factory present the sidebar as
 * a list of selectable items. setCurrent posts selection and focus events when the pane moves
 * while the sidebar has the focus.
 */
#include "SettingsSidebar.h"

#include "SettingsSidebarRow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace pindory {

namespace {

// The sidebar as a list; its focused item is the shown pane's row.
class SidebarInterface : public QAccessibleWidget {
public:
    explicit SidebarInterface(SettingsSidebar* sidebar)
        : QAccessibleWidget(sidebar, QAccessible::List)
    {
    }

    QAccessibleInterface* focusChild() const override
    {
        const auto* sidebar = static_cast<const SettingsSidebar*>(widget());
        // A row counts as the focused child only while the sidebar holds the focus, and that row
        // is the shown pane's.
        return sidebar->hasFocus() ? QAccessible::queryAccessibleInterface(sidebar->row(sidebar->current())) : nullptr;
    }
};

// A row as an item of that list: selectable, selected while its pane shows,
// never a check box.
class RowInterface : public QAccessibleWidget {
public:
    explicit RowInterface(SettingsSidebarRow* row)
        : QAccessibleWidget(row, QAccessible::ListItem)
    {
        addControllingSignal(QStringLiteral("clicked()"));
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const auto* row = static_cast<const SettingsSidebarRow*>(widget());
        const QWidget* list = row->parentWidget();
        // Overrides the button's check state, so the row reports as a selected list item rather
        // than a checked box.
        state.checkable = false;
        state.checked = false;
        state.selectable = true;
        state.selected = row->isChecked();
        state.focusable = list && list->focusPolicy() != Qt::NoFocus;
        state.focused = row->isChecked() && list && list->hasFocus();
        return state;
    }

    QStringList actionNames() const override { return { QAccessibleActionInterface::pressAction() }; }

    void doAction(const QString& name) override
    {
        if (name == QAccessibleActionInterface::pressAction()) {
            static_cast<SettingsSidebarRow*>(widget())->click();
        }
    }
};

QAccessibleInterface* sidebarFactory(const QString& key, QObject* object)
{
    // Keys are class names, and qobject_cast checks each object before an interface is built;
    // other classes get null, so Qt's default interfaces apply.
    if (key == QLatin1String(SettingsSidebar::staticMetaObject.className())) {
        if (auto* sidebar = qobject_cast<SettingsSidebar*>(object)) {
            return new SidebarInterface(sidebar);
        }
    }
    if (key == QLatin1String(SettingsSidebarRow::staticMetaObject.className())) {
        if (auto* row = qobject_cast<SettingsSidebarRow*>(object)) {
            return new RowInterface(row);
        }
    }
    return nullptr;
}

} // namespace

SettingsSidebar::SettingsSidebar(QWidget* parent)
    : QWidget(parent)
{
    // Installing twice is a no-op.
    QAccessible::installFactory(sidebarFactory);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Settings sections"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(2);
    for (const SettingsPane pane : SettingsPanes::allCases) {
        auto* row = new SettingsSidebarRow(pane, this);
        layout->addWidget(row);
        m_rows[pane] = row;
        connect(row, &SettingsSidebarRow::clicked, this, [this, pane] { Q_EMIT paneChosen(pane); });
    }
    layout->addStretch(1);
    // Checks the General row, the default of m_current; moved is false, so no accessibility events
    // go out.
    setCurrent(m_current);
}

void SettingsSidebar::setCurrent(SettingsPane pane)
{
    const bool moved = pane != m_current;
    m_current = pane;
    for (const auto& [each, row] : m_rows) {
        row->setChecked(each == pane);
    }
    showFocus();
    if (moved && hasFocus()) {
        // Sent only when the pane really changed and the sidebar has the focus, so a repeated
        // setCurrent stays quiet.
        QAccessibleEvent selection(row(pane), QAccessible::Selection);
        QAccessible::updateAccessibility(&selection);
        QAccessibleEvent focus(row(pane), QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

void SettingsSidebar::keyPressEvent(QKeyEvent* event)
{
    const auto& panes = SettingsPanes::allCases;
    const int last = int(panes.size()) - 1;
    // Position of the shown pane in allCases; the keys move from there, clamped at the ends rather
    // than wrapping.
    const int at = int(std::find(panes.begin(), panes.end(), m_current) - panes.begin());
    // Only the four modifier bits count, so a keypad flag does not block the keys, while
    // Shift+Down or Ctrl+Down pass on to QWidget.
    const Qt::KeyboardModifiers held
        = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    int to = -1;
    if (held == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Up:
            to = std::max(at - 1, 0);
            break;
        case Qt::Key_Down:
            to = std::min(at + 1, last);
            break;
        case Qt::Key_Home:
            to = 0;
            break;
        case Qt::Key_End:
            to = last;
            break;
        default:
            break;
        }
    }
    if (to < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // At an end, Up on the first row or Down on the last is consumed without a signal.
    if (to != at) {
        Q_EMIT paneChosen(panes.at(std::size_t(to)));
    }
}

void SettingsSidebar::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    showFocus();
}

void SettingsSidebar::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    showFocus();
}

void SettingsSidebar::showFocus()
{
    for (const auto& [pane, row] : m_rows) {
        // The ring shows on at most one row: the current pane's, and only while the sidebar has
        // the focus.
        row->setFocusShown(hasFocus() && pane == m_current);
    }
}

} // namespace pindory
