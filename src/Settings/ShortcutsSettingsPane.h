#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace pindory {

class SettingsPaneChrome;

// The "Shortcuts" pane: the three global hot keys with what each does. It only
// shows them; nothing here edits a key.
class ShortcutsSettingsPane : public QWidget {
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

    SettingsPaneChrome* chrome() const { return m_chrome; }
    // The row widgets, in order (each one accessible element: "title, keys").
    QList<QWidget*> rows() const { return m_rows; }

private:
    QWidget* shortcutRow(const Shortcut& shortcut);

    SettingsPaneChrome* m_chrome = nullptr;
    QList<QWidget*> m_rows;
};

} // namespace pindory
