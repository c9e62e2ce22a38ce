#pragma once

#include "PortalGlobalShortcutService.h"

#include <QDBusConnection>
#include <QList>
#include <QProcessEnvironment>
#include <QString>

#include <memory>

namespace pindory {

// Which global-shortcut service this desktop session gets, decided once at
// start. Through XWayland, X key grabs only see keys while one of our windows
// has the focus, so on a Wayland session the desktop portal's global
// shortcuts are used when the session bus offers them; everywhere else, and
// without the portal, the X key grabs.
class GlobalShortcutChoice {
public:
    enum class Service { x11KeyGrabs, desktopPortal };

    // How long the start-up question to the portal may take.
    static constexpr int portalTimeoutMs = 5000;

    // The choice for this environment; asks `portalService` on `bus` only on a
    // Wayland session.
    static Service choose(
        const QProcessEnvironment& environment, const QDBusConnection& bus, const QString& portalService);

    // What the portal shows for the three hot keys, by the ids the hot-key
    // centre registers (1 new note, 2 All Notes, 3 archive); the descriptions
    // are the titles of the Shortcuts pane.
    static QList<PortalGlobalShortcutService::Shortcut> portalShortcuts();

    // The service for this process's session. Needs a QGuiApplication.
    static std::unique_ptr<GlobalShortcutService> makeForThisSession();

    // The desktop's service, chosen once: X11 key grabs, or the desktop
    // portal on a Wayland session that offers it; on another windowing system
    // every installation fails. Needs a QGuiApplication.
    static GlobalShortcutService& system();
};

} // namespace pindory
