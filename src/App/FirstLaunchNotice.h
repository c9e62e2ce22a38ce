#pragma once

#include <QString>
#include <QStringList>

namespace pindory {

class UserDefaults;
class Workspace;

// Tells the user once per account that Pindory is running and how the desktop
// may treat an unsigned preview build, with a button that opens the download
// page (which carries the install guide). Not shown inside the test session.
class FirstLaunchNotice {
public:
    FirstLaunchNotice() = delete;

    // The user-defaults flag that records that the notice was shown.
    static QString flagKey() { return QStringLiteral("didShowUnsignedPreviewNotice"); }
    // Set (to any value) in the test session that every test runs in.
    static const char* testSessionVariable() { return "PINDORY_TEST_SESSION"; }

    struct Alert {
        QString messageText;
        QString informativeText;
        // The first is the default button (Return).
        QStringList buttons;
    };
    // The answer of a modal alert: the index of the chosen button, counted from
    // firstButton; anything else for an alert closed otherwise.
    static constexpr int firstButton = 1000;
    static constexpr int secondButton = 1001;

    static Alert alert();

    // Shows the notice unless it was shown before or this runs in the test
    // session; returns once it is dismissed.
    static void showIfNeeded();
    // The same over given defaults and workspace; present(alert()) shows the
    // alert and returns its answer (runModal).
    template <typename Present>
    static void showIfNeeded(UserDefaults& defaults, Workspace& workspace, Present&& present)
    {
        if (claimShowing(defaults)) {
            answer(present(alert()), workspace);
        }
    }

    // Runs the alert as a modal information message box.
    static int runModal(const Alert& alert);

private:
    // Whether the notice is due; when it is, records it as shown.
    static bool claimShowing(UserDefaults& defaults);
    // Follows the button chosen in the alert.
    static void answer(int response, Workspace& workspace);
};

} // namespace pindory
