#pragma once

class QAbstractButton;
class QEvent;

namespace pindory {

// The keys that press a focused button of the library besides Space, which
// every button takes itself: Return and Enter, without modifiers.
class LibraryButtonKeys {
public:
    LibraryButtonKeys() = delete;

    // Clicks the button when the event is such a key pressed on it; true when
    // it did (the event is then consumed).
    static bool press(QAbstractButton* button, const QEvent* event);
};

} // namespace pindory
