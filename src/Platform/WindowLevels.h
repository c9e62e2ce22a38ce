#pragma once

#include <QList>

class QWidget;

namespace pindory {

// Window levels as a stacking order among the application's own windows:
// windows of a higher level stay above those of a lower one. Every window is
// also kept above the desktop's normal windows (see FloatingWindow), so the
// levels only order our windows among themselves.
class WindowLevels {
public:
    static constexpr int deck = 25;
    static constexpr int notePanel = 26;
    // The All Notes window, the settings window and the delete toast.
    static constexpr int utility = 27;

    static void setLevel(QWidget* window, int level);
    // The level given with setLevel, or 0.
    static int level(const QWidget* window);

    // Shows the window (restoring it when minimised) and raises it to the top
    // of its level: it goes above every window of its own or a lower level,
    // then the shown windows of higher levels are raised again, lowest level
    // first (within a level in the order they were last brought forward).
    static void orderFront(QWidget* window);
    // The shown windows orderFront(window) raises again after window, in order.
    static QList<QWidget*> windowsAbove(const QWidget* window);
};

} // namespace pindory
