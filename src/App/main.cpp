#include "ApplicationIdentity.h"
#include "BundleInfo.h"
#include "PindoryApp.h"
#include "SessionPlatform.h"
#include "SingleInstance.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QTimer>

#include <exception>

using namespace pindory;

int main(int argc, char** argv)
{
    // Before the application object: on a Wayland session Qt must take XWayland.
    if (!SessionPlatform::prepare(argc, argv)) {
        return 1;
    }
    QApplication application(argc, argv);
    ApplicationIdentity::apply(BundleInfo::current());
    // Pindory lives in the tray: closing its last window never quits it.
    QApplication::setQuitOnLastWindowClosed(false);

    // One instance per user; a second launch ends at once. Without a data
    // directory there is nothing to lock, and the store reports the failure.
    SingleInstance instance = [] {
        try {
            return SingleInstance();
        } catch (const std::exception&) {
            return SingleInstance(QString());
        }
    }();
    if (!instance.lockPath().isEmpty() && !instance.acquire()) {
        return 0;
    }

    PindoryApp shell(PindoryApp::systemServices());
    TerminationSignals signals;
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &shell, &PindoryApp::applicationWillTerminate);
    QTimer::singleShot(0, &shell, &PindoryApp::applicationDidFinishLaunching);
    return QApplication::exec();
}
