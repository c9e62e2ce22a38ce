/*
 * Checks the service that writes a desktop entry into the autostart folder under XDG_CONFIG_HOME
 * so the program starts at login. The tests cover registering, unregistering and the status read
 * back from whatever file sits at the entry path, and how LaunchAtLogin applies and reapplies a
 * preference through the service. The fixture points XDG_CONFIG_HOME at a temporary folder before
 * each test and restores it afterwards, so every entry path lands under that folder. Written files
 * are checked with desktop-file-validate and, for unusual paths, by loading them with GLib and
 * comparing the program it would start. A last test exercises the Exec quoting and parsing helpers
 * on their own.
 */
#include <gio/gdesktopappinfo.h>

#include "BundleInfo.h"
#include "LaunchAtLogin.h"
#include "XdgAutostartService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pindory;
using Status = LoginItemService::Status;

namespace {

// Runs desktop-file-validate on a file; its complaints when it refuses it.
::testing::AssertionResult validDesktopEntry(const QString& path)
{
    QProcess validator;
    // Merged channels put anything the tool prints on stderr into readAll, so its warnings count
    // as complaints too.
    validator.setProcessChannelMode(QProcess::MergedChannels);
    validator.start(QStringLiteral("desktop-file-validate"), { path });
    // False also when the tool cannot be started at all, so a missing validator fails the check
    // instead of passing it.
    if (!validator.waitForFinished(30000)) {
        return ::testing::AssertionFailure() << "desktop-file-validate did not run";
    }
    const QByteArray output = validator.readAll();
    // Any output at all is a refusal, even with exit code 0, so a warning printed alongside a zero
    // exit still fails the entry.
    if (validator.exitStatus() != QProcess::NormalExit || validator.exitCode() != 0 || !output.trimmed().isEmpty()) {
        return ::testing::AssertionFailure() << output.toStdString();
    }
    return ::testing::AssertionSuccess();
}

void writeFile(const QString& path, const QByteArray& text)
{
    // A failed open ends only this helper; the calling test carries on with the failure recorded.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// The program GLib starts for a desktop entry (the first argument of its Exec
// command, as GLib splits it); empty when GLib does not load the entry.
QString glibProgram(const QString& path)
{
    // Null when GLib will not load the file as a desktop entry, which makes the result empty.
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(QFile::encodeName(path).constData());
    if (!info) {
        return {};
    }
    QString program;
    // Read through GLib's key file, which undoes the string-value escapes; the shell-style quoting
    // is still in place and is removed by the split below.
    gchar* exec = g_desktop_app_info_get_string(info, "Exec");
    gchar** argv = nullptr;
    // argv is only set when parsing succeeds, which is why it is freed inside this branch alone.
    if (exec && g_shell_parse_argv(exec, nullptr, &argv, nullptr)) {
        program = QFile::decodeName(argv[0]);
        g_strfreev(argv);
    }
    // g_free accepts null, so a missing Exec needs no separate check.
    g_free(exec);
    g_object_unref(info);
    return program;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, so comparisons against it fail rather than
    // crash.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Points XDG_CONFIG_HOME at a fresh folder and gives the test an executable in
// a folder whose name needs quoting.
class XdgAutostartServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both temporary folders must exist before the environment is pointed into one of them.
        ASSERT_TRUE(config.isValid());
        ASSERT_TRUE(programs.isValid());
        // Whether the variable was set is kept apart from its value, because an unset variable and
        // an empty one are restored differently in TearDown.
        hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        // From here on the service computes its entry path under the temporary folder.
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());

        // The space, the dollar sign and the parentheses force the Exec value into quotes with
        // escapes, and $HOME must reach the program literally instead of expanding.
        const QString folder = programs.path() + QStringLiteral("/My Apps $HOME (1)");
        ASSERT_TRUE(QDir().mkpath(folder));
        executable = folder + QStringLiteral("/pindory");
        writeFile(executable, "#!/bin/sh\n");
        // Executable by its owner, like an installed program.
        QFile::setPermissions(executable, QFile::permissions(executable) | QFile::ExeOwner);
        // Named after the bundle identifier, inside the autostart folder of the redirected config
        // home.
        entry = config.path() + QStringLiteral("/autostart/") + BundleInfo::current().identifier
            + QStringLiteral(".desktop");
    }

    void TearDown() override
    {
        // An unset variable is unset again, not left holding an empty string.
        if (hadConfigHome) {
            qputenv("XDG_CONFIG_HOME", savedConfigHome);
        } else {
            qunsetenv("XDG_CONFIG_HOME");
        }
    }

    XdgAutostartService service() { return XdgAutostartService(executable); }

    // Becomes XDG_CONFIG_HOME for the test; QTemporaryDir removes it and its contents when the
    // fixture is destroyed.
    QTemporaryDir config;
    QTemporaryDir programs;
    QString executable;
    QString entry;
    // Written in SetUp; false makes TearDown unset the variable.
    bool hadConfigHome = false;
    QByteArray savedConfigHome;
};

TEST_F(XdgAutostartServiceTest, RegisteringWritesAValidEntryAndUnregisteringRemovesIt)
{
    XdgAutostartService autostart = service();
    // entryPath is static and must already follow the redirected XDG_CONFIG_HOME.
    EXPECT_EQ(XdgAutostartService::entryPath(), entry);
    // No file at the entry path reads as not registered.
    EXPECT_EQ(autostart.status(), Status::notRegistered);

    ASSERT_TRUE(autostart.registerItem());
    ASSERT_TRUE(QFile::exists(entry));
    EXPECT_TRUE(validDesktopEntry(entry));
    EXPECT_EQ(autostart.status(), Status::enabled);
    const QByteArray text = readFile(entry);
    // The group header must be the very first line of the file.
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.constData();
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_TRUE(text.contains("\nName=" + BundleInfo::current().displayName.toUtf8() + "\n"));
    // The icon the installed desktop entry names too.
    EXPECT_TRUE(text.contains("\nIcon=" + BundleInfo::current().identifier.toUtf8() + "\n"));
    // Quoted for the space, "$" escaped inside the quotes (twice, as a string
    // value).
    EXPECT_TRUE(text.contains("\nExec=\"" + programs.path().toUtf8() + "/My Apps \\\\$HOME (1)/pindory\"\n"))
        << text.constData();
    // Nothing else is left behind in the folder (the file was written whole).
    EXPECT_EQ(QDir(config.path() + QStringLiteral("/autostart")).entryList(QDir::Files).size(), 1);

    // Registering again rewrites the same entry.
    ASSERT_TRUE(autostart.registerItem());
    // Byte for byte the same text as the first write.
    EXPECT_EQ(readFile(entry), text);

    // Unregistering deletes the file, and status falls back to not registered.
    ASSERT_TRUE(autostart.unregisterItem());
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_EQ(autostart.status(), Status::notRegistered);
    // Nothing to remove is not a failure.
    EXPECT_TRUE(autostart.unregisterItem());
}

TEST_F(XdgAutostartServiceTest, SwitchedOffEntriesWaitForApprovalAndEnablingRegistersAgain)
{
    struct Case {
        const char* name;
        QByteArray extraLine;
    };
    // Two ways a user switches an entry off: Hidden=true, or the autostart key set to false.
    const Case cases[] = {
        { "hidden", "Hidden=true\n" },
        { "autostart disabled", "X-GNOME-Autostart-enabled=false\n" },
    };
    XdgAutostartService autostart = service();
    for (const Case& c : cases) {
        ASSERT_TRUE(autostart.registerItem());
        // The enabled line the service writes is dropped first, so the entry holds only the
        // switch-off and no contradicting key.
        writeFile(entry, readFile(entry).replace("X-GNOME-Autostart-enabled=true\n", "") + c.extraLine);
        // A switched-off entry for this program is neither absent nor enabled but waiting for
        // approval.
        EXPECT_EQ(autostart.status(), Status::requiresApproval) << c.name;

        // Applying true rewrites the entry without the switch-off line.
        LaunchAtLogin::apply(true, autostart);
        EXPECT_EQ(autostart.status(), Status::enabled) << c.name;
        EXPECT_TRUE(validDesktopEntry(entry)) << c.name;
        EXPECT_FALSE(readFile(entry).contains(c.extraLine)) << c.name;

        // Disabling an entry that waits for approval removes it.
        writeFile(entry, readFile(entry) + c.extraLine);
        // Applying false to an entry that waits for approval deletes the file rather than leaving
        // it switched off.
        LaunchAtLogin::apply(false, autostart);
        EXPECT_FALSE(QFile::exists(entry)) << c.name;
    }
}

TEST_F(XdgAutostartServiceTest, AnEntryForAnotherProgramIsRewrittenForThisOne)
{
    XdgAutostartService autostart = service();
    ASSERT_TRUE(QDir().mkpath(config.path() + QStringLiteral("/autostart")));
    // A well-formed entry whose Exec names some other path; it exists but would not start this
    // program, so it reads as waiting for approval.
    writeFile(entry, "[Desktop Entry]\nType=Application\nName=Pindory\nExec=/old/place/pindory\n");
    EXPECT_EQ(autostart.status(), Status::requiresApproval);
    // Applying true replaces it with an entry for the fixture's executable.
    LaunchAtLogin::apply(true, autostart);
    EXPECT_EQ(autostart.status(), Status::enabled);

    // Not a desktop entry at all.
    writeFile(entry, "garbage");
    // Even unparsable text at the entry path reads as waiting for approval, not as absent.
    EXPECT_EQ(autostart.status(), Status::requiresApproval);
}

TEST_F(XdgAutostartServiceTest, EditedButWorkingEntryStillCountsAsEnabled)
{
    XdgAutostartService autostart = service();
    ASSERT_TRUE(autostart.registerItem());
    // Comments, spaces around "=", other groups and CRLF endings.
    QByteArray text = readFile(entry);
    // A comment line before Exec, and spaces around its equals sign.
    text.replace("Exec=", "# started at login\nExec = ");
    // Every LF becomes CR LF, the final one included.
    text.replace("\n", "\r\n");
    // A second group with its own Exec and Hidden=true; only the Desktop Entry group may count, so
    // this Hidden must not read as a switch-off.
    text += "[Desktop Action Other]\r\nName=Other\r\nExec=/bin/true\r\nHidden=true\r\n";
    writeFile(entry, text);
    EXPECT_EQ(autostart.status(), Status::enabled);
}

TEST_F(XdgAutostartServiceTest, WithoutAKnownExecutableTheItemIsNotFound)
{
    // No path, a relative path, and an absolute path to a file that does not exist.
    const QString cases[]
        = { QString(), QStringLiteral("relative/pindory"), programs.path() + QStringLiteral("/gone") };
    for (const QString& path : cases) {
        XdgAutostartService autostart(path);
        EXPECT_EQ(autostart.status(), Status::notFound) << path.toStdString();
        // Registering refuses, and no file appears at the entry path.
        EXPECT_FALSE(autostart.registerItem());
        EXPECT_FALSE(QFile::exists(entry));
    }
}

TEST_F(XdgAutostartServiceTest, RegisteringFailsWhenTheFolderCannotBeMade)
{
    // The configuration "folder" is a plain file.
    const QString blocker = config.path() + QStringLiteral("/file");
    writeFile(blocker, "x");
    // Overrides the value SetUp set; TearDown still restores the one from before the test.
    qputenv("XDG_CONFIG_HOME", blocker.toLocal8Bit());
    XdgAutostartService autostart = service();
    // The autostart folder cannot be made below a plain file, so registering fails and status
    // stays not registered.
    EXPECT_FALSE(autostart.registerItem());
    EXPECT_EQ(autostart.status(), Status::notRegistered);
}

TEST_F(XdgAutostartServiceTest, TheRunningProgramIsTheDefaultExecutable)
{
    // Default-constructed, so its executable is the running test binary.
    XdgAutostartService autostart;
    EXPECT_EQ(autostart.status(), Status::notRegistered);
    ASSERT_TRUE(autostart.registerItem());
    EXPECT_EQ(autostart.status(), Status::enabled);
    EXPECT_TRUE(validDesktopEntry(entry));
    // The binary's absolute path appears in the entry text as UTF-8.
    EXPECT_TRUE(readFile(entry).contains(QCoreApplication::applicationFilePath().toUtf8()));
}

TEST_F(XdgAutostartServiceTest, EveryPathIsNamedExactlyOrTheItemIsNotFound)
{
    struct Case {
        const char* name;
        QString folderName;
        bool registrable;
    };
    // Registrable paths must be written so that GLib reads back the very same path; the others
    // must be refused outright.
    const Case cases[] = {
        { "carriage return", QStringLiteral("a\rb"), true },
        { "line feed and tab", QStringLiteral("a\nb\tc"), true },
        { "quotes and shell characters", QStringLiteral("it's \"$x\" `y` \\ ; & | < > ~ * ? # ( )"), true },
        { "non-ASCII", QStringLiteral("Caf\u00e9 \U0001F350"), true },
        // The format wants "%%", which GLib looks up literally as the program.
        { "percent sign", QStringLiteral("100%"), false },
        { "field code", QStringLiteral("a%fb"), false },
        // A desktop entry cannot hold these at all.
        { "control character", QStringLiteral("a\x01-b"), false },
        { "escape", QStringLiteral("a\x1b[1mb"), false },
        { "delete", QStringLiteral("a\x7f"), false },
        { "C1 control", QStringLiteral("a\u0085b"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = programs.path() + QLatin1Char('/') + c.folderName;
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString program = folder + QStringLiteral("/pindory");
        writeFile(program, "#!/bin/sh\n");
        QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
        XdgAutostartService autostart(program);
        // Every case shares the one entry path, so the previous case's file is removed first.
        QFile::remove(entry);

        // An unregistrable path reads as not found, and neither registerItem nor apply(true)
        // writes an entry for it.
        if (!c.registrable) {
            EXPECT_EQ(autostart.status(), Status::notFound);
            EXPECT_FALSE(autostart.registerItem());
            EXPECT_FALSE(QFile::exists(entry));
            LaunchAtLogin::apply(true, autostart);
            EXPECT_FALSE(QFile::exists(entry));
            continue;
        }
        ASSERT_TRUE(autostart.registerItem());
        EXPECT_EQ(autostart.status(), Status::enabled);
        EXPECT_TRUE(validDesktopEntry(entry));
        // GLib, as desktops use it, loads the entry and finds exactly this program.
        EXPECT_EQ(glibProgram(entry).toStdString(), program.toStdString());
    }
}

TEST_F(XdgAutostartServiceTest, StartUpLeavesAnEntryTheUserSwitchedOffAndSettingsTurnsItOn)
{
    XdgAutostartService autostart = service();
    for (const QByteArray& switchOff :
        { QByteArray("Hidden=true\n"), QByteArray("X-GNOME-Autostart-enabled=false\n") }) {
        SCOPED_TRACE(switchOff.toStdString());
        ASSERT_TRUE(autostart.registerItem());
        // The entry as a user leaves it after switching it off: the service's enabled line
        // replaced by the switch-off.
        const QByteArray userEntry = readFile(entry).replace("X-GNOME-Autostart-enabled=true\n", "") + switchOff;
        writeFile(entry, userEntry);
        // Both switch-off lines are recognised as the user's doing.
        EXPECT_TRUE(autostart.switchedOffByUser());

        // The stored preference applied again at start-up: left as the user set it.
        LaunchAtLogin::reapplyAtStartUp(autostart);
        // Left untouched byte for byte.
        EXPECT_EQ(readFile(entry), userEntry);
        EXPECT_EQ(autostart.status(), Status::requiresApproval);

        // Turning Launch at Login on in Settings enables it.
        LaunchAtLogin::apply(true, autostart);
        // Enabling clears the switch-off, so it no longer reads as the user's.
        EXPECT_EQ(autostart.status(), Status::enabled);
        EXPECT_FALSE(autostart.switchedOffByUser());
    }

    // An entry for a program that has moved is no switch-off: start-up rewrites it.
    writeFile(entry, "[Desktop Entry]\nType=Application\nName=Pindory\nExec=/old/place/pindory\n");
    // A wrong Exec is no switch-off, so start-up may rewrite this entry.
    EXPECT_FALSE(autostart.switchedOffByUser());
    // In this run reapplying at start-up rewrites the entry for the fixture's executable.
    LaunchAtLogin::reapplyAtStartUp(autostart);
    EXPECT_EQ(autostart.status(), Status::enabled);
    // So is no entry at all.
    ASSERT_TRUE(autostart.unregisterItem());
    // With the file gone, reapplying writes it again.
    LaunchAtLogin::reapplyAtStartUp(autostart);
    EXPECT_EQ(autostart.status(), Status::enabled);
}

TEST(XdgAutostartExecTest, ExecValuesAreQuotedEscapedAndReadBack)
{
    struct Case {
        QString path;
        QString exec;
    };
    const Case cases[] = {
        { QStringLiteral("/usr/bin/pindory"), QStringLiteral("/usr/bin/pindory") },
        { QStringLiteral("/opt/My App/pindory"), QStringLiteral("\"/opt/My App/pindory\"") },
        { QStringLiteral("/opt/100%/pindory"), QStringLiteral("/opt/100%%/pindory") },
        { QStringLiteral("/opt/a$b/pindory"), QStringLiteral("\"/opt/a\\\\$b/pindory\"") },
        { QStringLiteral("/opt/a\"b`c/pindory"), QStringLiteral("\"/opt/a\\\\\"b\\\\`c/pindory\"") },
        { QStringLiteral("/opt/back\\slash/pindory"), QStringLiteral("\"/opt/back\\\\\\\\slash/pindory\"") },
        { QStringLiteral("/opt/it's (new)/pindory"), QStringLiteral("\"/opt/it's (new)/pindory\"") },
        { QStringLiteral("/opt/tab\there/pindory"), QStringLiteral("\"/opt/tab\\there/pindory\"") },
        { QStringLiteral("/opt/cr\rhere/pindory"), QStringLiteral("\"/opt/cr\\rhere/pindory\"") },
        { QStringLiteral("/opt/caf\u00e9/pindory"), QStringLiteral("/opt/caf\u00e9/pindory") },
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.path() + QStringLiteral("/check.desktop");
    for (const Case& c : cases) {
        EXPECT_EQ(XdgAutostartService::execValue(c.path), c.exec) << c.path.toStdString();
        // programOfExecValue undoes each value back to the original path.
        EXPECT_EQ(XdgAutostartService::programOfExecValue(c.exec), c.path) << c.path.toStdString();
        // Every whole entry must also pass the validator.
        writeFile(file, XdgAutostartService::entryText(c.path));
        EXPECT_TRUE(validDesktopEntry(file)) << c.path.toStdString();
    }
    // An unclosed quote yields no program.
    EXPECT_EQ(XdgAutostartService::programOfExecValue(QStringLiteral("\"/opt/unterminated")), QString());
    // Arguments after the first word are dropped.
    EXPECT_EQ(XdgAutostartService::programOfExecValue(QStringLiteral("/usr/bin/pindory --flag")),
        QStringLiteral("/usr/bin/pindory"));
}

} // namespace
