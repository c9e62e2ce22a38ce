#pragma once

#include <QColor>
#include <QFocusFrame>

namespace pindory {

// The focus ring for a control that the style draws (a slider, a push
// button, a label): a frame over the control, shown while the control has
// the keyboard focus, that draws the FocusRing just inside the control's
// bounds. It takes no pointer input and no focus, and assistive technology
// does not see it.
class FocusRingFrame final : public QFocusFrame {
    Q_OBJECT
public:
    // Rings the control from now on; the frame is the control's child.
    static FocusRingFrame* attach(QWidget* control, double radius, const QColor& color);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FocusRingFrame(QWidget* control, double radius, const QColor& color);
    void follow();

    QWidget* m_control;
    double m_radius;
    QColor m_color;
};

} // namespace pindory
