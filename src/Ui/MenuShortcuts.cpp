/*
 * install() creates a filter object parented to the menu, so it is deleted with the menu, and
 * watch() installs it on the menu and every submenu present at that time. handleKey() turns a
 * modified key press into a key sequence, matchingAction() searches the top menu's tree, and on a
 * match the menu closes and the action is triggered.
 */
#include "MenuShortcuts.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

namespace pindory {

namespace {

// Depth first, in menu order; the first match wins. A disabled or hidden submenu entry hides its
// whole subtree, and a submenu entry's own shortcuts are never checked.
QAction* matchingAction(const QMenu* menu, const QKeySequence& pressed)
{
    for (QAction* action : menu->actions()) {
        if (!action->isEnabled() || !action->isVisible()) {
            continue;
        }
        if (const QMenu* submenu = action->menu()) {
            if (QAction* found = matchingAction(submenu, pressed)) {
                return found;
            }
            continue;
        }
        for (const QKeySequence& shortcut : action->shortcuts()) {
            // Only exact matches count, and an empty shortcut never matches.
            if (!shortcut.isEmpty() && shortcut.matches(pressed) == QKeySequence::ExactMatch) {
                return action;
            }
        }
    }
    return nullptr;
}

} // namespace

MenuShortcuts::MenuShortcuts(QMenu* menu)
    : QObject(menu)
    , m_menu(menu)
{
    watch(menu);
}

void MenuShortcuts::install(QMenu* menu)
{
    if (menu) {
        new MenuShortcuts(menu);
    }
}

void MenuShortcuts::watch(QMenu* menu)
{
    menu->installEventFilter(this);
    for (const QAction* action : menu->actions()) {
        if (QMenu* submenu = action->menu()) {
            watch(submenu);
        }
    }
}

bool MenuShortcuts::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on widgets are examined; every other event passes on.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        return handleKey(static_cast<const QKeyEvent*>(event));
    }
    return false;
}

bool MenuShortcuts::handleKey(const QKeyEvent* event)
{
    // The keypad flag is dropped, so keypad keys match shortcuts defined without it.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // A key alone or with Shift is the menu's own (arrows, mnemonics, Return).
    if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        return false;
    }
    // One-key sequence of modifiers and key, e.g. Ctrl+Shift+S.
    const QKeySequence pressed(QKeyCombination(modifiers, Qt::Key(event->key())));
    // Tracked by QPointer because closing the menu may destroy the action; it is triggered only if
    // it still exists.
    const QPointer<QAction> action = matchingAction(m_menu, pressed);
    if (!action) {
        return false;
    }
    // Closed first, as a click on the row closes it, then the row's command.
    m_menu->close();
    if (action) {
        action->trigger();
    }
    // Consumes the key so the menu does not act on it too.
    return true;
}

} // namespace pindory
