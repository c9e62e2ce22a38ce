/*
 * Chooses the global-shortcut service for this session: the desktop portal only on a Wayland
 * session whose bus answers the portal probe, otherwise X11 key grabs. makeForThisSession builds
 * the chosen service, giving the portal the three fixed shortcuts, and system() builds it once and
 * keeps it.
 */
#include "GlobalShortcutChoice.h"

#include "X11GlobalShortcutService.h"

namespace pindory {

GlobalShortcutChoice::Service GlobalShortcutChoice::choose(
    const QProcessEnvironment& environment, const QDBusConnection& bus, const QString& portalService)
{
    // An unset or empty WAYLAND_DISPLAY means X11 without asking the bus.
    if (environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()) {
        return Service::x11KeyGrabs;
    }
    // The probe can block for up to portalTimeoutMs, 5000 ms, on a bus that does not answer.
    return PortalGlobalShortcutService::available(bus, portalService, portalTimeoutMs) ? Service::desktopPortal
                                                                                       : Service::x11KeyGrabs;
}

QList<PortalGlobalShortcutService::Shortcut> GlobalShortcutChoice::portalShortcuts()
{
    return {
        { 1, QStringLiteral("new-note"), QStringLiteral("New Note") },
        { 2, QStringLiteral("all-notes"), QStringLiteral("All Notes") },
        { 3, QStringLiteral("archive"), QStringLiteral("Archive") },
    };
}

std::unique_ptr<GlobalShortcutService> GlobalShortcutChoice::makeForThisSession()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = PortalGlobalShortcutService::desktopService();
    if (choose(QProcessEnvironment::systemEnvironment(), bus, service) == Service::desktopPortal) {
        return std::make_unique<PortalGlobalShortcutService>(bus, service, portalShortcuts());
    }
    return std::make_unique<X11GlobalShortcutService>();
}

GlobalShortcutService& GlobalShortcutChoice::system()
{
    // Decided once, at the first use.
    static const std::unique_ptr<GlobalShortcutService> service = makeForThisSession();
    return *service;
}

} // namespace pindory
