/*
 * Stores each window's level and front order as dynamic properties on the widget itself, so no
 * separate table has to track destroyed windows. orderFront() stamps the window with a rising
 * sequence number, shows it and raises it. It then raises each shown window of a higher level
 * again, so the levels keep their stacking.
 */
#include "WindowLevels.h"

#include <QApplication>
#include <QGuiApplication>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace pindory {

namespace {

const char* const levelProperty = "pindoryWindowLevel";
const char* const frontProperty = "pindoryFrontSequence";

// A window never brought forward has no property and reads 0, so it sorts before every window that
// was.
qlonglong frontSequence(const QWidget* window)
{
    return window->property(frontProperty).toLongLong();
}

} // namespace

void WindowLevels::setLevel(QWidget* window, int level)
{
    window->setProperty(levelProperty, level);
}

int WindowLevels::level(const QWidget* window)
{
    return window->property(levelProperty).toInt();
}

QList<QWidget*> WindowLevels::windowsAbove(const QWidget* window)
{
    const int own = level(window);
    QList<QWidget*> above;
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible() && level(other) > own) {
            above.append(other);
        }
    }
    // The sort puts the lowest level first and breaks ties by front sequence. Raising in this
    // order leaves the most recently fronted window of the highest level on top. The stable sort
    // keeps Qt's order for equal keys.
    std::stable_sort(above.begin(), above.end(), [](const QWidget* a, const QWidget* b) {
        const int levelA = level(a);
        const int levelB = level(b);
        return levelA != levelB ? levelA < levelB : frontSequence(a) < frontSequence(b);
    });
    return above;
}

void WindowLevels::orderFront(QWidget* window)
{
    // One counter for the process, increased before use, so the first window brought forward gets
    // 1.
    static qlonglong sequence = 0;
    window->setProperty(frontProperty, ++sequence);
    // A window the desktop minimised stays "visible" to Qt but unmapped on
    // screen: bringing it forward restores it first.
    if (window->isMinimized()) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
    if (!window->isVisible()) {
        window->show();
    }
    // The offscreen platform has no stacking, so the window is only shown.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        return; // no stacking to keep
    }
    window->raise();
    // A deck (25) brought forward is raised first, then each shown utility window (27) is raised
    // over it again.
    for (QWidget* other : windowsAbove(window)) {
        other->raise();
    }
}

} // namespace pindory
