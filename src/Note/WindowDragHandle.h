#pragma once

#include <QPoint>
#include <QWidget>

namespace pindory {

// A surface by which its frameless window is dragged: pressing in it and
// moving moves the window (through the window manager where it can, else by
// hand). Shows the open-hand cursor over its whole area.
class WindowDragHandle : public QWidget {
public:
    explicit WindowDragHandle(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_movingByHand = false;
    QPoint m_pressOffset;
};

} // namespace pindory
