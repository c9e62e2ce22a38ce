#pragma once

#include <QColor>

class QWidget;

namespace pindory {

// Keeps a note window's own background in the paper colour: the window paints
// its whole area (under the title-bar controls and around the paper) in it;
// the window itself is translucent, so its rounded corners stay clear.
class NoteWindowFill {
public:
    // Sets the background of widget's window; nothing without a widget.
    static void apply(QWidget* widget, const QColor& color);
    static QColor color(const QWidget* window);
};

} // namespace pindory
