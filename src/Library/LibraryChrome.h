#pragma once

#include <QColor>

namespace pindory {

// The All Notes window's own palette (independent of the system appearance):
// a near-black ground, warm off-white text and one amber accent. sRGB.
class LibraryChrome {
public:
    LibraryChrome() = delete;

    // Window background, behind the dot grid: 14, 15, 13.
    static const QColor& matrix();
    // Toolbar: 19, 21, 18.
    static const QColor& matrix2();
    // Undo toast: 28, 30, 26.
    static const QColor& toastFill();
    // Main text: 232, 230, 221.
    static const QColor& ink();
    // Secondary text: 156, 154, 142.
    static const QColor& ink2();
    // Muted text: 99, 97, 90.
    static const QColor& mute();
    // Accent: 255, 176, 0.
    static const QColor& amber();
    // Text on amber: 26, 20, 8.
    static const QColor& amberInk();
    // Hairlines and borders: ink at alpha 0.12.
    static const QColor& hair();
};

} // namespace pindory
