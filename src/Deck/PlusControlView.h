#pragma once

#include "EdgeSide.h"

#include <QAbstractButton>

#include <functional>

namespace pindory {

class FanPressStyle;

// The deck's new-note control: a small dark translucent tab with a plus,
// square against the screen edge and rounded on the inner side. Clicking it
// calls the action.
class PlusControlView : public QAbstractButton {
public:
    static constexpr double cornerRadius = 14;
    static constexpr double symbolSize = 12;

    PlusControlView(EdgeSide edge, std::function<void()> action, QWidget* parent = nullptr);

    EdgeSide edge() const { return m_edge; }
    void setEdge(EdgeSide edge);
    FanPressStyle& pressStyle() const { return *m_press; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EdgeSide m_edge;
    std::function<void()> m_action;
    FanPressStyle* m_press = nullptr;
};

} // namespace pindory
