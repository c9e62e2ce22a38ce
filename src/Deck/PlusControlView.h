#pragma once

#include "EdgeSide.h"

#include <QAbstractButton>

namespace pindory {

class FanPressStyle;

// The deck's new-note control: a small dark translucent tab with a plus,
// square against the screen edge and rounded on the inner side. Clicking it
// emits clicked().
class PlusControlView : public QAbstractButton {
public:
    static constexpr double cornerRadius = 14;
    static constexpr double symbolSize = 12;

    PlusControlView(EdgeSide edge, QWidget* parent = nullptr);

    EdgeSide edge() const { return m_edge; }
    void setEdge(EdgeSide edge);
    FanPressStyle& pressStyle() const { return *m_press; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EdgeSide m_edge;
    FanPressStyle* m_press = nullptr;
};

} // namespace pindory
