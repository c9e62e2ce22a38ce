/*
 * Decides, before QApplication exists, whether Qt should be told to use its X11 platform, judging
 * from the environment and the command line. choose() decides from the values it is given.
 * prepare() feeds it the process's own environment and arguments and acts on the result: it leaves
 * argv untouched, or logs the XWayland message and refuses, or extends argv with "-platform xcb".
 */
#include "SessionPlatform.h"

#include "SystemLog.h"

#include <string>
#include <vector>

namespace pindory {

namespace {

bool setAndNotEmpty(const QProcessEnvironment& environment, const QString& name)
{
    return !environment.value(name).isEmpty();
}

// Qt takes its platform from "-platform NAME" (also spelled "--platform").
bool platformArgument(const QStringList& arguments)
{
    // The test i + 1 < size means the flag counts only when a name follows it, so a trailing
    // "-platform" is ignored.
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("-platform") || arguments.at(i) == QLatin1String("--platform")) {
            return true;
        }
    }
    return false;
}

} // namespace

SessionPlatform::Choice SessionPlatform::choose(const QProcessEnvironment& environment, const QStringList& arguments)
{
    // Qt treats an empty QT_QPA_PLATFORM as unset.
    if (setAndNotEmpty(environment, QStringLiteral("QT_QPA_PLATFORM")) || platformArgument(arguments)) {
        return Choice::asGiven;
    }
    // Without WAYLAND_DISPLAY the session is not taken as Wayland, and Qt chooses.
    if (!setAndNotEmpty(environment, QStringLiteral("WAYLAND_DISPLAY"))) {
        return Choice::asGiven;
    }
    // This is Wayland with no DISPLAY, so there is no X server to fall back to.
    if (!setAndNotEmpty(environment, QStringLiteral("DISPLAY"))) {
        return Choice::needsXWayland;
    }
    return Choice::x11ThroughXWayland;
}

QString SessionPlatform::needsXWaylandMessage()
{
    return QStringLiteral("Pindory needs XWayland: this Wayland session has no X server (DISPLAY is not set).");
}

bool SessionPlatform::prepare(int& argc, char**& argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    switch (choose(QProcessEnvironment::systemEnvironment(), arguments)) {
    case Choice::asGiven:
        return true;
    case Choice::needsXWayland:
        SystemLog::write(needsXWaylandMessage());
        return false;
    case Choice::x11ThroughXWayland:
        break;
    }
    // Static storage, because QApplication keeps using argc and argv after construction; the
    // strings and the array must outlive this call.
    static std::string platformOption = "-platform";
    static std::string platformName = "xcb";
    static std::vector<char*> extended;
    // The original pointers are copied, then the two new ones and a terminating null, since argv
    // conventionally ends in one.
    extended.assign(argv, argv + argc);
    extended.push_back(platformOption.data());
    extended.push_back(platformName.data());
    extended.push_back(nullptr);
    // argc leaves out the null: one original argument gives four entries, so argc becomes 3.
    argc = static_cast<int>(extended.size()) - 1;
    argv = extended.data();
    return true;
}

} // namespace pindory
