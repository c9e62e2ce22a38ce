#pragma once

#include <QAbstractButton>

namespace pindory {

class FanPressStyle;

// The deck's overflow chip: a dark translucent capsule reading "+<count>" with a
// small chevron. Clicking it emits clicked() (show the next notes).
class OverflowCardView : public QAbstractButton {
public:
    static constexpr double chevronSize = 9;
    static constexpr double chevronWidth = 12;
    static constexpr double spacing = 5;

    OverflowCardView(int count, QWidget* parent = nullptr);

    int count() const { return m_count; }
    void setCount(int count);
    // "+" followed by the count.
    QString label() const;
    static QFont labelFont();
    FanPressStyle& pressStyle() const { return *m_press; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count;
    FanPressStyle* m_press = nullptr;
};

} // namespace pindory
