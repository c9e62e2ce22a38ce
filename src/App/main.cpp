#include "ApplicationIdentity.h"
#include "BundleInfo.h"
#include "FirstLaunchNotice.h"
#include "FontDatabasePreload.h"
#include "PindoryApp.h"
#include "PindoryDatabase.h"
#include "SessionPlatform.h"
#include "SingleInstance.h"
#include "StartupFailure.h"
#include "TerminationSignals.h"
#include "WindowSystem.h"
#include "X11WindowSystem.h"

#include <QApplication>
#include <QTimer>

#include <exception>
#include <optional>

using namespace pindory;

int main(int argc, char** argv)
{
    // Before the application object: on a Wayland session Qt must take XWayland.
    if (!SessionPlatform::prepare(argc, argv)) {
        return 1;
    }
    QApplication application(argc, argv);
    ApplicationIdentity::apply(BundleInfo::current());
    WindowSystem::install(&X11WindowSystem::system());
    // Pindory lives in the tray: closing its last window never quits it.
    QApplication::setQuitOnLastWindowClosed(false);

    // One instance per user: a second launch ends at once and quietly. A data
    // folder or lock file that cannot be made is a store that cannot open, and
    // so is a data folder of another user: nothing is made in it, not even
    // the lock file.
    std::optional<SingleInstance> instance;
    try {
        PindoryDatabase::checkLocation(PindoryDatabase::filePath());
        instance.emplace();
    } catch (const std::exception& error) {
        PindoryApp::reportOpenFailure(StartupFailure::describe(error));
        return 1;
    }
    if (!instance->acquire()) {
        if (instance->heldByAnother()) {
            return 0;
        }
        PindoryApp::reportOpenFailure(instance->failureReason());
        return 1;
    }

    // Read while the store opens; waited for once the launch is done.
    FontDatabasePreload fonts;
    PindoryApp shell(PindoryApp::systemServices());
    TerminationSignals signals;
    QObject::connect(&shell, &PindoryApp::exitRequested, &application, &QCoreApplication::exit);
    // Once the workspace is up; returns once the notice is dismissed.
    QObject::connect(&shell, &PindoryApp::launchFinished, &shell, [&fonts] {
        fonts.wait();
        FirstLaunchNotice::showIfNeeded();
    });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &shell, &PindoryApp::applicationWillTerminate);
    QTimer::singleShot(0, &shell, &PindoryApp::applicationDidFinishLaunching);
    return QApplication::exec();
}
