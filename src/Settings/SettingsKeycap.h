#pragma once

#include <QWidget>

namespace pindory {

// A key cap: a key combination printed in a small rounded light-grey cap with
// a hairline border and a faint shadow under it.
class SettingsKeycap : public QWidget {
    Q_OBJECT
public:
    explicit SettingsKeycap(const QString& keys, QWidget* parent = nullptr);

    QString keys() const { return m_keys; }
    // The cap, in this widget (the shadow falls one point below it).
    QRectF capRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont keyFont() const;

    QString m_keys;
};

} // namespace pindory
