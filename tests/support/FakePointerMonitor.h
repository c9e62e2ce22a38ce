#pragma once

#include "PointerMonitor.h"

namespace pindory::test {

// A pointer that tests move with moveTo(); each move is reported at once.
// (No Q_OBJECT: it adds no signals or slots.)
class FakePointerMonitor : public PointerMonitor {
public:
    using PointerMonitor::PointerMonitor;

    QPoint position() const override { return m_position; }
    // Puts the pointer at a point of Qt's global coordinates and reports the move.
    void moveTo(const QPoint& position);

private:
    QPoint m_position { -10000, -10000 };
};

} // namespace pindory::test
