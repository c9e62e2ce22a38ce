#pragma once

#include "SettingsPaneChrome.h"

#include <QList>
#include <QString>

namespace pindory {

// The "Shortcuts" pane: the three global hot keys with what each does. It only
// shows them; nothing here edits a key.
class ShortcutsSettingsPane : public SettingsPaneChrome {
    Q_OBJECT
public:
    struct Shortcut {
        QString title;
        QString hint;
        QString keys;
    };

    // The three rows, in order, with their keys in this desktop's notation.
    static QList<Shortcut> shortcuts();

    explicit ShortcutsSettingsPane(QWidget* parent = nullptr);

    // The row widgets, in order (each one accessible element: "title, keys").
    QList<QWidget*> rows() const { return m_rows; }

private:
    QWidget* shortcutRow(const Shortcut& shortcut);

    QList<QWidget*> m_rows;
};

} // namespace pindory
