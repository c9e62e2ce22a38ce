#pragma once

#include <QObject>

class QKeyEvent;
class QMenu;

namespace pindory {

// Makes the shortcuts that a menu shows work while that menu is open. Qt gives
// the shortcut of an action that lives only in a popup menu to nobody, and an
// open menu takes every key; so a key press in the menu (or in one of its
// submenus) that matches the shortcut of an enabled, visible action of the
// menu closes the menu and triggers that action.
class MenuShortcuts final : public QObject {
    Q_OBJECT
public:
    // Watches the menu and its submenus for as long as the menu lives.
    static void install(QMenu* menu);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MenuShortcuts(QMenu* menu);
    void watch(QMenu* menu);
    bool handleKey(const QKeyEvent* event);

    QMenu* m_menu;
};

} // namespace pindory
