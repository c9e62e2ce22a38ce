#include "StatusItemController.h"

#include "AppSettings.h"
#include "Icons.h"
#include "NoteColor.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>

namespace pindory {

namespace {

const QString productName = QStringLiteral("Pindory");

QPixmap drawProductIcon(int side)
{
    QPixmap image(side, side);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = side;
    const double inset = s * 0.1;
    const double fold = s * 0.28;
    const QRectF paper(inset, inset, s - 2 * inset, s - 2 * inset);

    // The paper with its bottom-right corner folded up.
    QPainterPath outline;
    outline.moveTo(paper.topLeft());
    outline.lineTo(paper.topRight());
    outline.lineTo(paper.right(), paper.bottom() - fold);
    outline.lineTo(paper.right() - fold, paper.bottom());
    outline.lineTo(paper.bottomLeft());
    outline.closeSubpath();
    const QColor ink = NoteColors::ink(NoteColor::yellow);
    painter.setPen(QPen(ink, std::max(1.0, s / 32)));
    painter.setBrush(NoteColors::fill(NoteColor::yellow));
    painter.drawPath(outline);

    QPainterPath flap;
    flap.moveTo(paper.right(), paper.bottom() - fold);
    flap.lineTo(paper.right() - fold, paper.bottom() - fold);
    flap.lineTo(paper.right() - fold, paper.bottom());
    flap.closeSubpath();
    painter.setBrush(NoteColors::fill(NoteColor::yellow).darker(120));
    painter.drawPath(flap);

    // Three lines of writing.
    painter.setPen(QPen(ink, std::max(1.0, s / 16), Qt::SolidLine, Qt::RoundCap));
    const double left = paper.left() + s * 0.14;
    for (int line = 0; line < 3; ++line) {
        const double y = paper.top() + s * (0.2 + 0.16 * line);
        const double right = line == 2 ? paper.right() - fold - s * 0.06 : paper.right() - s * 0.14;
        painter.drawLine(QPointF(left, y), QPointF(right, y));
    }
    return image;
}

} // namespace

QIcon StatusItemController::productIcon()
{
    QIcon icon;
    for (const int side : {16, 22, 24, 32, 48, 64}) {
        icon.addPixmap(drawProductIcon(side));
    }
    return icon;
}

StatusItemController::StatusItemController(std::shared_ptr<AppSettings> settings, std::function<void()> onNewNote,
                                           std::function<void()> onAllNotes, std::function<void()> onSettings,
                                           std::function<void()> onQuit, Clock& clock,
                                           std::function<bool()> trayAvailable, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_onNewNote(std::move(onNewNote))
    , m_onAllNotes(std::move(onAllNotes))
    , m_onSettings(std::move(onSettings))
    , m_onQuit(std::move(onQuit))
    , m_clock(clock)
    , m_trayAvailable(trayAvailable ? std::move(trayAvailable) : [] { return QSystemTrayIcon::isSystemTrayAvailable(); })
{
    m_item = std::make_unique<QSystemTrayIcon>();
    m_item->setObjectName(QStringLiteral("PindoryStatusItem"));

    QIcon image = productIcon();
    if (image.isNull()) {
        image = Icons::icon(QStringLiteral("note.text"), 16, QApplication::palette().color(QPalette::WindowText));
    }
    m_item->setIcon(image);
    m_item->setToolTip(productName);

    applyShowsTitle(m_settings->showMenuBarTitle());
    m_menu = makeMenu();
    m_item->setContextMenu(m_menu.get());
    // A plain click opens the menu too, as a menu-bar item would.
    connect(m_item.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && m_menu) {
            m_menu->popup(QCursor::pos());
        }
    });
    observeTitleSetting();

    m_item->show();
    if (!m_trayAvailable()) {
        m_retriesLeft = trayRetries;
        scheduleTrayRetry();
    }
}

StatusItemController::~StatusItemController() = default;

void StatusItemController::applyShowsTitle(bool show)
{
    // The tooltip names the product either way; the tray draws no title.
    m_title = show ? productName : QString();
}

std::unique_ptr<QMenu> StatusItemController::makeMenu()
{
    auto menu = std::make_unique<QMenu>();
    const QColor symbolColor = menu->palette().color(QPalette::Text);
    auto add = [&](const QString& title, const char* symbol, const QKeySequence& shortcut,
                   std::function<void()> StatusItemController::*callback) {
        QAction* row = menu->addAction(Icons::icon(QLatin1String(symbol), 13, symbolColor), title);
        row->setShortcut(shortcut);
        row->setShortcutVisibleInContextMenu(true);
        connect(row, &QAction::triggered, this, [this, callback] {
            if (const std::function<void()>& run = this->*callback) {
                run();
            }
        });
    };
    add(QStringLiteral("New Note"), "square.and.pencil", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N),
        &StatusItemController::m_onNewNote);
    add(QStringLiteral("All Notes"), "list.bullet.rectangle", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A),
        &StatusItemController::m_onAllNotes);
    menu->addSeparator();
    add(QStringLiteral("Settings…"), "gearshape", QKeySequence(Qt::CTRL | Qt::Key_Comma),
        &StatusItemController::m_onSettings);
    menu->addSeparator();
    add(QStringLiteral("Quit Pindory"), "power", QKeySequence(Qt::CTRL | Qt::Key_Q), &StatusItemController::m_onQuit);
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

void StatusItemController::retryTray()
{
    if (m_retriesLeft <= 0) {
        return;
    }
    --m_retriesLeft;
    if (m_trayAvailable()) {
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
