/*
 * Serves one status item by handing each call to whichever of two items is in use: the
 * StatusNotifierItem while the watcher service has an owner, otherwise the system-tray item. Every
 * setter first stores its value here, so useNotifier can copy icon, tooltip, menu and title onto
 * the item it switches to, then hide the other and show the new one only if show() was the last
 * call. Switching never destroys an item; the hidden one is kept and reused if the watcher leaves
 * or returns. showsTitleChanged is emitted only when the choice actually flips.
 */
#include "DesktopStatusItem.h"

#include "SystemTrayStatusItem.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QMenu>

namespace pindory {

DesktopStatusItem::DesktopStatusItem(
    QDBusConnection bus, const QString& id, const QString& name, const QString& watcherService, QObject* parent)
    : StatusItem(parent)
    , m_bus(std::move(bus))
    , m_id(id)
    , m_name(name)
    , m_watcherService(watcherService)
{
    bool watcherPresent = false;
    if (m_bus.isConnected()) {
        // The owner-change connection is made before the presence check, so a watcher that appears
        // or leaves right after the check still causes a switch.
        m_watcher
            = std::make_unique<QDBusServiceWatcher>(m_watcherService, m_bus, QDBusServiceWatcher::WatchForOwnerChange);
        connect(m_watcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                // A new watcher (also one that replaced another) knows nothing of the item yet.
                useNotifier(!newOwner.isEmpty());
            });
        // Without a connected bus there is no watcher, and the tray item is used.
        watcherPresent = m_bus.interface() && m_bus.interface()->isServiceRegistered(m_watcherService);
    }
    // Runs even when the answer is false, so the tray item exists from the start and current()
    // never returns null.
    useNotifier(watcherPresent);
}

DesktopStatusItem::~DesktopStatusItem() = default;

StatusItem* DesktopStatusItem::current() const
{
    if (m_usesNotifier) {
        return m_notifier.get();
    }
    return m_tray.get();
}

void DesktopStatusItem::carryOver(StatusItem& item)
{
    item.setIcon(m_icon);
    item.setToolTip(m_toolTip);
    item.setMenu(m_menu);
    item.setTitle(m_title);
}

void DesktopStatusItem::useNotifier(bool use)
{
    // Taken before the assignment; in the constructor with no watcher, use and m_usesNotifier are
    // both false, so no signal is sent.
    const bool changed = use != m_usesNotifier;
    m_usesNotifier = use;
    if (use) {
        if (!m_notifier) {
            m_notifier = std::make_unique<StatusNotifierItem>(m_bus, m_id, m_name, m_watcherService);
            connect(m_notifier.get(), &StatusItem::activated, this, &StatusItem::activated);
        }
        // The stored state is copied before show(), so the new item appears with the current icon,
        // tooltip, menu and title.
        carryOver(*m_notifier);
        if (m_tray) {
            m_tray->hide();
        }
        if (m_shown) {
            m_notifier->show();
        }
    } else {
        if (m_notifier) {
            m_notifier->hide();
        }
        if (!m_tray) {
            m_tray = std::make_unique<SystemTrayStatusItem>();
            connect(m_tray.get(), &StatusItem::activated, this, &StatusItem::activated);
        }
        carryOver(*m_tray);
        if (m_shown) {
            m_tray->show();
        }
    }
    if (changed) {
        Q_EMIT showsTitleChanged(m_usesNotifier);
    }
}

void DesktopStatusItem::setIcon(const QIcon& icon)
{
    m_icon = icon;
    current()->setIcon(icon);
}

void DesktopStatusItem::setToolTip(const QString& text)
{
    m_toolTip = text;
    current()->setToolTip(text);
}

QMenu* DesktopStatusItem::menu() const
{
    return m_menu;
}

void DesktopStatusItem::setMenu(QMenu* menu)
{
    m_menu = menu;
    current()->setMenu(menu);
}

void DesktopStatusItem::setTitle(const QString& title)
{
    m_title = title;
    current()->setTitle(title);
}

bool DesktopStatusItem::isAvailable() const
{
    return current()->isAvailable();
}

void DesktopStatusItem::show()
{
    m_shown = true;
    current()->show();
}

void DesktopStatusItem::hide()
{
    m_shown = false;
    current()->hide();
}

} // namespace pindory
