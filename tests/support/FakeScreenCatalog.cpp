/*
 * Serves a fixed, replaceable screen list and maps windows to screens, first by explicit placement
 * and then by where the window sits.
 */
#include "FakeScreenCatalog.h"

#include "ScreenCoordinates.h"

#include <QWidget>

namespace pindory::test {

FakeScreenCatalog::FakeScreenCatalog(QList<Screen> screens, QObject* parent)
    : ScreenCatalog(parent)
    , m_screens(std::move(screens))
{
}

std::optional<Screen> FakeScreenCatalog::mainScreen() const
{
    // With no screens there is no main screen; otherwise it is the first one listed.
    if (m_screens.isEmpty()) {
        return std::nullopt;
    }
    return m_screens.first();
}

std::optional<Screen> FakeScreenCatalog::screenOf(const QWidget* window) const
{
    if (!window) {
        return std::nullopt;
    }
    // A screen given with place() wins over geometry, even after the window has moved.
    if (const auto found = m_placed.constFind(window); found != m_placed.constEnd()) {
        return *found;
    }
    // Qt geometry is converted to application coordinates before it is compared with screen
    // frames.
    const Rect frame = ScreenCoordinates::fromQt(QRectF(window->geometry()));
    for (const Screen& screen : m_screens) {
        if (screen.frame.contains(frame.midX(), frame.midY())) {
            return screen;
        }
    }
    return std::nullopt;
}

void FakeScreenCatalog::setScreens(QList<Screen> screens)
{
    m_screens = std::move(screens);
    Q_EMIT screensChanged();
}

} // namespace pindory::test
