/*
 * Manages the login item as a desktop entry file in the autostart folder of the configuration
 * directory. knownExecutable gates the work: status and registerItem need an absolute path to a
 * regular file that an entry can name exactly, and entryPath gives the file's place. registerItem
 * writes the entry whole from entryText through a QSaveFile. status reads the [Desktop Entry]
 * group back with readEntryGroup and compares programOfExecValue of its Exec key with the
 * executable, so execValue and programOfExecValue must stay inverses. Exec quoting is a layer
 * inside the string escaping that escapeStringValue and unescapeStringValue handle.
 */
#include "XdgAutostartService.h"

#include "AppPaths.h"
#include "BundleInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <QHash>

#include <algorithm>
#include <optional>

namespace pindory {

namespace {

// Both the header that entryText writes and the text that readEntryGroup compares each trimmed
// group line against.
const QString entryGroup = QStringLiteral("[Desktop Entry]");

// Characters that make an Exec argument need quotes.
bool isReserved(QChar c)
{
    // One of these anywhere in the path makes execValue quote the whole path; "/opt/my app" is
    // quoted for its space.
    static const QString reserved = QStringLiteral(" \t\n\r\"'\\><~|&;$*?#`()");
    return reserved.contains(c);
}

// Inside quotes these four are written with a backslash before them.
bool needsBackslashInQuotes(QChar c)
{
    // programOfExecValue drops a backslash only before these same four, so the two sets must
    // match.
    return c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\');
}

// The escapes of every string value of a desktop entry.
QString escapeStringValue(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Each character is escaped once, so "a\b" becomes "a\\b" and a backslash is never escaped
        // twice.
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString unescapeStringValue(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash that ends the text has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text.at(++i);
        switch (next.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        default:
            // Not a string escape: left for the Exec quoting rules.
            out += c;
            out += next;
        }
    }
    return out;
}

// The keys of the [Desktop Entry] group; none when the file cannot be read.
std::optional<QHash<QString, QString>> readEntryGroup(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QHash<QString, QString> keys;
    bool inGroup = false;
    // The whole file is split on '\n' and a trailing '\r' is chopped, so files with CRLF line ends
    // read the same.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& rawLine : lines) {
        const QString line = rawLine.endsWith(QLatin1Char('\r')) ? rawLine.chopped(1) : rawLine;
        // Any group header switches groups, so keys of later groups are skipped; a second [Desktop
        // Entry] header enters the group again.
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line.trimmed() == entryGroup;
            continue;
        }
        if (!inGroup || line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips lines with no '=' and lines that begin with '=' (an empty key).
        if (equals <= 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        // For a key given twice, the first value wins.
        if (!keys.contains(key)) {
            // Only spaces around '=' are insignificant.
            QString value = line.mid(equals + 1);
            // Only leading spaces are removed; trailing spaces and tabs stay part of the value.
            while (value.startsWith(QLatin1Char(' '))) {
                value.remove(0, 1);
            }
            keys.insert(key, value);
        }
    }
    return keys;
}

// Switched off in the desktop's start-up settings.
bool isSwitchedOff(const QHash<QString, QString>& keys)
{
    // The values are compared exactly, so "True" or "0" does not switch the entry off.
    return keys.value(QStringLiteral("Hidden")) == QLatin1String("true")
        || keys.value(QStringLiteral("X-GNOME-Autostart-enabled")) == QLatin1String("false");
}

} // namespace

// With no QCoreApplication the path is empty, so knownExecutable is empty and status reports
// notFound.
XdgAutostartService::XdgAutostartService()
    : XdgAutostartService(QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString())
{
}

XdgAutostartService::XdgAutostartService(QString executablePath)
    : m_executablePath(std::move(executablePath))
{
}

bool XdgAutostartService::switchedOffByUser()
{
    const QString path = entryPath();
    // A missing or unreadable entry also gives false, because readEntryGroup returns none.
    if (knownExecutable().isEmpty() || path.isEmpty()) {
        return false;
    }
    const std::optional<QHash<QString, QString>> keys = readEntryGroup(path);
    return keys && isSwitchedOff(*keys);
}

LoginItemService::Status XdgAutostartService::status()
{
    const QString executable = knownExecutable();
    if (executable.isEmpty()) {
        return Status::notFound;
    }
    const QString path = entryPath();
    // The checks run in order: notFound before notRegistered before requiresApproval.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        return Status::notRegistered;
    }
    // The entry is there; anything short of a working entry for this program
    // waits for approval (registering rewrites it).
    const std::optional<QHash<QString, QString>> keys = readEntryGroup(path);
    if (!keys) {
        return Status::requiresApproval;
    }
    // An exact comparison: an entry that starts "/usr/bin/app" while this executable is
    // "/usr/local/bin/app" waits for approval.
    if (isSwitchedOff(*keys) || programOfExecValue(keys->value(QStringLiteral("Exec"))) != executable) {
        return Status::requiresApproval;
    }
    return Status::enabled;
}

bool XdgAutostartService::registerItem()
{
    const QString executable = knownExecutable();
    const QString path = entryPath();
    if (executable.isEmpty() || path.isEmpty()) {
        return false;
    }
    // Creates the autostart folder when it is not there yet.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves any old entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray text = entryText(executable);
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool XdgAutostartService::unregisterItem()
{
    const QString path = entryPath();
    // No entry to remove counts as success.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        return true;
    }
    return QFile::remove(path);
}

QString XdgAutostartService::entryPath()
{
    const QString config = AppPaths::configDirectory();
    if (config.isEmpty()) {
        return {};
    }
    // With configuration directory "/home/u/.config" and identifier "org.example.app" the path is
    // "/home/u/.config/autostart/org.example.app.desktop".
    return config + QStringLiteral("/autostart/") + BundleInfo::current().identifier + QStringLiteral(".desktop");
}

QByteArray XdgAutostartService::entryText(const QString& executable)
{
    // Name and Icon are escaped here as string values; the Exec value arrives already escaped from
    // execValue.
    QString text = entryGroup + QLatin1Char('\n');
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=") + escapeStringValue(BundleInfo::current().displayName) + QLatin1Char('\n');
    text += QStringLiteral("Exec=") + execValue(executable) + QLatin1Char('\n');
    // The icon the installed desktop entry names as well.
    text += QStringLiteral("Icon=") + escapeStringValue(BundleInfo::current().identifier) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool XdgAutostartService::canNameExactly(const QString& executable)
{
    // Tab, line feed and carriage return pass because escapeStringValue writes them as \t, \n and
    // \r.
    return std::none_of(executable.begin(), executable.end(), [](QChar c) {
        const bool written = c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
        return c == QLatin1Char('%') || (c.category() == QChar::Other_Control && !written);
    });
}

QString XdgAutostartService::execValue(const QString& executable)
{
    QString argument;
    // Quoting comes first, then '%' doubling, then string escaping: "/opt/a$b" has the reserved
    // '$', so it becomes "/opt/a\$b" in quotes, and string escaping doubles that backslash to give
    // Exec="/opt/a\\$b".
    if (std::any_of(executable.begin(), executable.end(), isReserved)) {
        argument += QLatin1Char('"');
        for (const QChar c : executable) {
            if (needsBackslashInQuotes(c)) {
                argument += QLatin1Char('\\');
            }
            argument += c;
        }
        argument += QLatin1Char('"');
    } else {
        argument = executable;
    }
    argument.replace(QLatin1String("%"), QLatin1String("%%"));
    return escapeStringValue(argument);
}

QString XdgAutostartService::programOfExecValue(const QString& value)
{
    // Undoes execValue's layers in reverse: string escapes first, then the quoting, then "%%".
    const QString command = unescapeStringValue(value);
    QString program;
    if (command.startsWith(QLatin1Char('"'))) {
        qsizetype i = 1;
        for (; i < command.size(); ++i) {
            QChar c = command.at(i);
            if (c == QLatin1Char('"')) {
                break;
            }
            // A backslash before any other character is kept as a literal character of the
            // program.
            if (c == QLatin1Char('\\') && i + 1 < command.size() && needsBackslashInQuotes(command.at(i + 1))) {
                c = command.at(++i);
            }
            program += c;
        }
        // The loop reached the end without a closing quote; the empty result never equals a known
        // executable, so status reports requiresApproval.
        if (i == command.size()) {
            return {}; // no closing quote
        }
    } else {
        // Unquoted, the program ends at the first space and any arguments after it are ignored.
        const qsizetype end = command.indexOf(QLatin1Char(' '));
        program = end < 0 ? command : command.left(end);
    }
    program.replace(QLatin1String("%%"), QLatin1String("%"));
    return program;
}

QString XdgAutostartService::knownExecutable() const
{
    const QString& path = m_executablePath;
    // The filesystem check comes last, after the checks that only read the text.
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || !canNameExactly(path) || !QFileInfo(path).isFile()) {
        return {};
    }
    return path;
}

LoginItemService& XdgAutostartService::system()
{
    // A function-local static, built on first call with the application path as it is at that
    // moment.
    static XdgAutostartService service;
    return service;
}

} // namespace pindory
