/*
 * Paints the top-level window behind any widget in the given colour by replacing the Window role
 * of its palette.
 */
#include "NoteWindowFill.h"

#include <QPalette>
#include <QWidget>

namespace pindory {

void NoteWindowFill::apply(QWidget* widget, const QColor& color)
{
    if (!widget) {
        return;
    }
    QWidget* window = widget->window();
    // Comparing first skips the palette change and repaint when the colour already matches.
    if (NoteWindowFill::color(window) == color) {
        return;
    }
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, color);
    window->setPalette(palette);
    window->update();
}

QColor NoteWindowFill::color(const QWidget* window)
{
    return window->palette().color(QPalette::Window);
}

} // namespace pindory
