#pragma once

#include <QAbstractButton>

namespace pindory {

// An on/off switch: a capsule that fills with the accent colour when on, with
// a round white knob on the side of its state. Checkable; a click flips it and
// emits clicked(checked), as any checkable button.
class SettingsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int switchWidth = 32;
    static constexpr int switchHeight = 18;

    explicit SettingsSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
};

} // namespace pindory
