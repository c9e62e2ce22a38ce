#pragma once

#include "LoginItemService.h"

#include <QString>

namespace pindory {

// The login item as an XDG autostart entry:
// $XDG_CONFIG_HOME/autostart/<bundle identifier>.desktop, written whole.
// The entry is enabled when it starts this executable and is not switched off
// (Hidden=true or X-GNOME-Autostart-enabled=false); an entry that is switched
// off, or that starts some other program, waits for approval, and registering
// rewrites it. Without a known executable, or with one whose path no entry can
// name exactly, the item is not found.
class XdgAutostartService : public LoginItemService {
public:
    // The running executable (an absolute path), as the platform reports it.
    XdgAutostartService();
    // executablePath is the absolute path of the program to start, or an
    // empty text when it is not known.
    explicit XdgAutostartService(QString executablePath);

    Status status() override;
    bool switchedOffByUser() override;
    bool registerItem() override;
    bool unregisterItem() override;

    // Where the entry lives; empty when there is no configuration directory.
    static QString entryPath();
    // The process-wide service.
    static LoginItemService& system();
    // The whole entry that starts the given executable.
    static QByteArray entryText(const QString& executable);
    // Whether an entry can name this path exactly, for every reader: not when
    // it holds a '%' (the format wants "%%", which readers that look the
    // program up before expanding field codes do not find) or a control
    // character other than tab, line feed and carriage return (a desktop entry
    // cannot hold them). Such a program is not found, and nothing is written.
    static bool canNameExactly(const QString& executable);
    // The Exec value that starts the given executable with no arguments:
    // quoted where the path needs it, '%' written as "%%", and escaped as a
    // string value of a desktop entry.
    static QString execValue(const QString& executable);
    // The program that an Exec value starts (its first argument, unescaped);
    // empty when the value cannot be read.
    static QString programOfExecValue(const QString& value);

private:
    QString knownExecutable() const;

    QString m_executablePath;
};

} // namespace pindory
