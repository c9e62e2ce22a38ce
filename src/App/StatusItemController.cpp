/*
 * Builds and keeps the panel status item. It sets the item's icon, tooltip and title, attaches a
 * menu whose rows only emit the controller's request signals, and follows the showMenuBarTitle
 * setting. The constructor works in order: item, icon, title, menu, then show. When the item
 * reports no panel after show, a retry chain on the injected Clock checks again every
 * retryInterval until a panel appears or the retries run out, and then shows the item again.
 */
#include "StatusItemController.h"

#include "AppSettings.h"
#include "BundleInfo.h"
#include "DesktopStatusItem.h"
#include "Icons.h"
#include "MenuShortcuts.h"
#include "ProductIcon.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QMenu>

namespace pindory {

namespace {

const QString productName = QStringLiteral("Pindory");

} // namespace

QIcon StatusItemController::productIcon()
{
    return ProductIcon::icon();
}

StatusItemController::StatusItemController(
    std::shared_ptr<AppSettings> settings, Clock& clock, std::unique_ptr<StatusItem> item, QObject* parent)
    : QObject(parent)
    , m_item(std::move(item))
    , m_settings(std::move(settings))
    , m_clock(clock)
{
    // With no item given, the desktop item is built on the session bus under the bundle
    // identifier, with the product name.
    if (!m_item) {
        m_item = std::make_unique<DesktopStatusItem>(
            QDBusConnection::sessionBus(), BundleInfo::current().identifier, productName);
    }

    QIcon image = productIcon();
    // A null product icon falls back to a drawn 16 px symbol in the palette's window-text colour,
    // so the item always gets an icon.
    if (image.isNull()) {
        image = Icons::icon(QStringLiteral("note.text"), 16, QApplication::palette().color(QPalette::WindowText));
    }
    m_item->setIcon(image);
    m_item->setToolTip(productName);

    applyShowsTitle(m_settings->showMenuBarTitle());
    m_menu = makeMenu();
    m_item->setMenu(m_menu.get());
    // A plain click opens the menu too, as a menu-bar item would.
    connect(m_item.get(), &StatusItem::activated, this, [this] {
        if (m_menu) {
            m_menu->popup(QCursor::pos());
        }
    });
    observeTitleSetting();

    m_item->show();
    // Availability is read after show(), so retries start only when no panel took the item.
    if (!m_item->isAvailable()) {
        m_retriesLeft = trayRetries;
        scheduleTrayRetry();
    }
}

StatusItemController::~StatusItemController() = default;

void StatusItemController::applyShowsTitle(bool show)
{
    // The tooltip names the product either way; a panel that draws no title keeps it unshown.
    m_title = show ? productName : QString();
    m_item->setTitle(m_title);
}

std::unique_ptr<QMenu> StatusItemController::makeMenu()
{
    auto menu = std::make_unique<QMenu>();
    const QColor symbolColor = menu->palette().color(QPalette::Text);
    // Each row gets a 13 px symbol in the menu's text colour and a shortcut shown in the menu, and
    // its triggered signal is wired straight to one of the controller's signals, so choosing a row
    // does nothing but emit it.
    auto add = [&](const QString& title, const char* symbol, const QKeySequence& shortcut,
                   void (StatusItemController::*chosen)()) {
        QAction* row = menu->addAction(Icons::icon(QLatin1String(symbol), 13, symbolColor), title);
        row->setShortcut(shortcut);
        row->setShortcutVisibleInContextMenu(true);
        connect(row, &QAction::triggered, this, chosen);
    };
    add(QStringLiteral("New Note"), "square.and.pencil", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N),
        &StatusItemController::newNoteRequested);
    add(QStringLiteral("All Notes"), "list.bullet.rectangle", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A),
        &StatusItemController::allNotesRequested);
    menu->addSeparator();
    add(QStringLiteral("Settings…"), "gearshape", QKeySequence(Qt::CTRL | Qt::Key_Comma),
        &StatusItemController::settingsRequested);
    menu->addSeparator();
    add(QStringLiteral("Quit Pindory"), "power", QKeySequence(Qt::CTRL | Qt::Key_Q),
        &StatusItemController::quitRequested);
    MenuShortcuts::install(menu.get());
    return menu;
}

void StatusItemController::observeTitleSetting()
{
    // Applied in a later turn, after the assignment that changed it is done.
    connect(
        m_settings.get(), &AppSettings::showMenuBarTitleChanged, this,
        [this] { applyShowsTitle(m_settings->showMenuBarTitle()); }, Qt::QueuedConnection);
}

void StatusItemController::scheduleTrayRetry()
{
    m_retryTask = m_clock.schedule(retryInterval, [this] { retryTray(); });
}

// Each run uses up one retry. Starting from trayRetries = 5, the runs leave 4, 3, 2, 1 and 0 and
// reschedule only while some remain, so there are at most five checks, retryInterval apart.
void StatusItemController::retryTray()
{
    // Also stops a run that is still pending after a success has set the count to zero.
    if (m_retriesLeft <= 0) {
        return;
    }
    --m_retriesLeft;
    if (m_item->isAvailable()) {
        // Zeroing ends the chain; hide and show put the item up again for the panel that now runs.
        m_retriesLeft = 0;
        m_item->hide();
        m_item->show();
        return;
    }
    if (m_retriesLeft > 0) {
        scheduleTrayRetry();
    }
}

} // namespace pindory
