#pragma once

#include "FullScreenMonitor.h"

namespace pindory::test {

// Full-screen windows that tests put up and take down with setFrames().
// (No Q_OBJECT: it adds no signals or slots.)
class FakeFullScreenMonitor : public FullScreenMonitor {
public:
    using FullScreenMonitor::FullScreenMonitor;

    QList<QRect> fullScreenFrames() const override { return m_frames; }
    // Sets the frames (Qt global coordinates) and signals the change.
    void setFrames(const QList<QRect>& frames);

private:
    QList<QRect> m_frames;
};

} // namespace pindory::test
