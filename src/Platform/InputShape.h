#pragma once

#include <QList>
#include <QRect>

#include <optional>

class QWidget;

namespace pindory {

// The input region of a top-level window on X11 (the X Shape extension's
// input extent): mouse events over the window outside the region go to the
// windows below, while the window is still drawn whole.
class InputShape {
public:
    InputShape() = delete;

    // Whether the display has input shapes (X11 with the Shape extension).
    static bool isSupported();
    // Sets the window's input region to the rectangles (logical pixels in the
    // window's coordinates; scaled to native pixels here). An empty list lets
    // every event through. Returns false, doing nothing, when not supported.
    static bool set(QWidget* window, const QList<QRect>& rects);
    // Gives the window back its whole area as input region.
    static bool clear(QWidget* window);
    // The window's input rectangles in native pixels as the X server holds
    // them; none when not supported.
    static std::optional<QList<QRect>> current(QWidget* window);
};

} // namespace pindory
