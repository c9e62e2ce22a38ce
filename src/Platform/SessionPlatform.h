#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace pindory {

// Which of Qt's platforms the program runs on, decided before the application
// object exists. The decks, window placement, input shapes and key grabs need
// X11: on a Wayland session the program runs through XWayland, unless the user
// chose a platform (QT_QPA_PLATFORM or -platform); a Wayland session without
// XWayland cannot run it.
class SessionPlatform {
public:
    enum class Choice {
        // Qt's own choice (an X11 session, or the user's explicit platform).
        asGiven,
        // A Wayland session with XWayland: Qt's X11 platform.
        x11ThroughXWayland,
        // A Wayland session without XWayland.
        needsXWayland,
    };

    // The choice for this environment and these program arguments (argv[0]
    // included or not).
    static Choice choose(const QProcessEnvironment& environment, const QStringList& arguments);

    // The one line that says why the program cannot run.
    static QString needsXWaylandMessage();

    // Applies the choice for this process, before QApplication is made: adds
    // "-platform xcb" to the arguments (so that programs started later do not
    // inherit the choice through the environment), or writes the message to the
    // system log and returns false when the program cannot run. The new
    // arguments live until the process ends.
    static bool prepare(int& argc, char**& argv);
};

} // namespace pindory
