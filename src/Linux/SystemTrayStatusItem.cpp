/*
 * Forwards each StatusItem call to an owned QSystemTrayIcon, which keeps the icon, tooltip and
 * menu itself; isAvailable asks Qt whether a system tray is present.
 */
#include "SystemTrayStatusItem.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace pindory {

SystemTrayStatusItem::SystemTrayStatusItem(QObject* parent)
    : StatusItem(parent)
    , m_icon(std::make_unique<QSystemTrayIcon>())
{
    m_icon->setObjectName(QStringLiteral("PindoryStatusItem"));
    // Only a Trigger (a click) is passed on as activated; context-menu requests, double clicks and
    // middle clicks are dropped.
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) {
            Q_EMIT activated();
        }
    });
}

SystemTrayStatusItem::~SystemTrayStatusItem() = default;

void SystemTrayStatusItem::setIcon(const QIcon& icon)
{
    m_icon->setIcon(icon);
}

QIcon SystemTrayStatusItem::icon() const
{
    return m_icon->icon();
}

void SystemTrayStatusItem::setToolTip(const QString& text)
{
    m_icon->setToolTip(text);
}

QString SystemTrayStatusItem::toolTip() const
{
    return m_icon->toolTip();
}

void SystemTrayStatusItem::setMenu(QMenu* menu)
{
    m_icon->setContextMenu(menu);
}

QMenu* SystemTrayStatusItem::menu() const
{
    return m_icon->contextMenu();
}

bool SystemTrayStatusItem::isAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTrayStatusItem::show()
{
    m_icon->show();
}

void SystemTrayStatusItem::hide()
{
    m_icon->hide();
}

} // namespace pindory
