#pragma once

#include "Screen.h"

#include <QList>
#include <QObject>
#include <QPointF>

#include <optional>

class QWidget;

namespace pindory {

// The attached displays as the application sees them.
class ScreenCatalog : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ScreenCatalog() override;

    // Every screen, in the platform's order (the primary screen first).
    virtual QList<Screen> screens() const = 0;
    // The screen of the active window, else the primary screen; none without screens.
    virtual std::optional<Screen> mainScreen() const = 0;
    // The pointer, in application coordinates.
    virtual QPointF mouseLocation() const = 0;
    // The screen a window is on; none when it is on no screen.
    virtual std::optional<Screen> screenOf(const QWidget* window) const = 0;

Q_SIGNALS:
    // A screen was added or removed, or a screen's geometry changed.
    void screensChanged();
};

} // namespace pindory
