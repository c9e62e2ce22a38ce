#pragma once

#include "ScreenCatalog.h"

#include <QHash>

namespace pindory::test {

// Fixed screens for tests. screenOf() answers the screen assigned to a window
// with place(), else the first screen whose frame contains the window's
// centre (in application coordinates), else none.
class FakeScreenCatalog : public ScreenCatalog {
    Q_OBJECT
public:
    explicit FakeScreenCatalog(QList<Screen> screens = {}, QObject* parent = nullptr);

    QList<Screen> screens() const override { return m_screens; }
    std::optional<Screen> mainScreen() const override;
    QPointF mouseLocation() const override { return m_mouse; }
    std::optional<Screen> screenOf(const QWidget* window) const override;

    // Replaces the screens and emits screensChanged.
    void setScreens(QList<Screen> screens);
    void setMouseLocation(QPointF location) { m_mouse = location; }
    void place(const QWidget* window, const Screen& screen) { m_placed.insert(window, screen); }

private:
    QList<Screen> m_screens;
    QPointF m_mouse;
    QHash<const QWidget*, Screen> m_placed;
};

} // namespace pindory::test
