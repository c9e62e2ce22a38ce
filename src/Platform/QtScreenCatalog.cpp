/*
 * Builds Screen values from QGuiApplication's screens, converting each geometry to application
 * coordinates and deriving a stable number from the screen's identity strings. The catalog emits
 * screensChanged() when a screen is added or removed, when the primary screen changes, and when a
 * screen's geometry or available geometry changes. A new screen is watched before the signal, so
 * its later changes are reported too. Nothing is cached: each query reads Qt again.
 */
#include "QtScreenCatalog.h"

#include "ScreenCoordinates.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace pindory {

QtScreenCatalog::QtScreenCatalog(QObject* parent)
    : ScreenCatalog(parent)
{
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* added) {
        watch(added);
        Q_EMIT screensChanged();
    });
    // A removed screen needs no disconnecting, because Qt drops connections to a destroyed sender.
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] { Q_EMIT screensChanged(); });
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this] { Q_EMIT screensChanged(); });
    // Screens present at construction send no screenAdded, so they are watched here.
    for (QScreen* existing : QGuiApplication::screens()) {
        watch(existing);
    }
}

void QtScreenCatalog::watch(QScreen* qtScreen)
{
    connect(qtScreen, &QScreen::geometryChanged, this, [this] { Q_EMIT screensChanged(); });
    connect(qtScreen, &QScreen::availableGeometryChanged, this, [this] { Q_EMIT screensChanged(); });
}

QList<Screen> QtScreenCatalog::screens() const
{
    QList<Screen> result;
    for (const QScreen* qtScreen : QGuiApplication::screens()) {
        result.append(screen(*qtScreen));
    }
    return result;
}

std::optional<Screen> QtScreenCatalog::mainScreen() const
{
    // The active window's screen comes first; if that window's screen cannot be found, the primary
    // screen is used.
    if (const QWidget* active = QApplication::activeWindow()) {
        if (const std::optional<Screen> found = screenOf(active)) {
            return found;
        }
    }
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        return screen(*primary);
    }
    return std::nullopt;
}

QPointF QtScreenCatalog::mouseLocation() const
{
    // QCursor::pos() is in Qt's global coordinates, so it is flipped into application coordinates.
    return ScreenCoordinates::fromQt(QPointF(QCursor::pos()));
}

std::optional<Screen> QtScreenCatalog::screenOf(const QWidget* window) const
{
    if (!window) {
        return std::nullopt;
    }
    // The top-level window's QWindow is asked, because a child widget has none of its own; without
    // a QWindow, QWidget::screen() answers.
    const QWindow* handle = window->window()->windowHandle();
    const QScreen* qtScreen = handle ? handle->screen() : window->screen();
    if (!qtScreen) {
        return std::nullopt;
    }
    return screen(*qtScreen);
}

Screen QtScreenCatalog::screen(const QScreen& qtScreen)
{
    return Screen { qtScreen.name(), ScreenCoordinates::fromQt(QRectF(qtScreen.geometry())),
        ScreenCoordinates::fromQt(QRectF(qtScreen.availableGeometry())),
        screenNumber(qtScreen.manufacturer(), qtScreen.model(), qtScreen.serialNumber(), qtScreen.name()) };
}

std::optional<quint32> QtScreenCatalog::screenNumber(
    const QString& manufacturer, const QString& model, const QString& serialNumber, const QString& name)
{
    // When all four strings are empty there is no number, rather than the hash of four zero bytes
    // that every such screen would share.
    if (manufacturer.isEmpty() && model.isEmpty() && serialNumber.isEmpty() && name.isEmpty()) {
        return std::nullopt;
    }
    // This is FNV-1a 32-bit: start from the offset basis, then for each byte XOR and multiply by
    // the FNV prime, wrapping modulo 2^32 in quint32 arithmetic.
    quint32 hash = 2166136261u;
    for (const QString* part : { &manufacturer, &model, &serialNumber, &name }) {
        QByteArray bytes = part->toUtf8();
        // The zero byte keeps the parts apart: manufacturer "AB" with model "" hashes differently
        // from "A" with "B".
        bytes.append('\0');
        for (const char byte : bytes) {
            // Bytes go in as unsigned, so UTF-8 bytes above 0x7F are not sign-extended.
            hash ^= static_cast<unsigned char>(byte);
            hash *= 16777619u;
        }
    }
    return hash;
}

} // namespace pindory
