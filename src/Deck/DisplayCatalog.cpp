/*
 * Wraps a ScreenCatalog, either one it creates and owns or one passed in, and forwards the queries
 * to it. Each screensChanged from the catalog is compared with the list seen last, and only a real
 * difference emits changed(). The list taken at construction is the baseline for the first
 * comparison.
 */
#include "DisplayCatalog.h"

#include "QtScreenCatalog.h"

namespace pindory {

DisplayCatalog::DisplayCatalog(QObject* parent)
    : QObject(parent)
    , m_owned(std::make_unique<QtScreenCatalog>())
    , m_screens(m_owned.get())
    , m_lastScreens(m_screens->screens())
{
    connect(m_screens, &ScreenCatalog::screensChanged, this, &DisplayCatalog::screenParametersChanged);
}

DisplayCatalog::DisplayCatalog(ScreenCatalog& screens, QObject* parent)
    : QObject(parent)
    , m_screens(&screens)
    , m_lastScreens(screens.screens())
{
    connect(m_screens, &ScreenCatalog::screensChanged, this, &DisplayCatalog::screenParametersChanged);
}

DisplayCatalog::~DisplayCatalog() = default;

QList<Screen> DisplayCatalog::screens() const
{
    return m_screens->screens();
}

std::optional<Screen> DisplayCatalog::mainScreen() const
{
    return m_screens->mainScreen();
}

QPointF DisplayCatalog::mouseLocation() const
{
    return m_screens->mouseLocation();
}

void DisplayCatalog::screenParametersChanged()
{
    QList<Screen> current = m_screens->screens();
    // Qt can send several signals for one change; comparing with the stored list collapses them
    // into one changed().
    if (current == m_lastScreens) {
        return;
    }
    m_lastScreens = std::move(current);
    Q_EMIT changed();
}

} // namespace pindory
