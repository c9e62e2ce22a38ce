#pragma once

#include <QIcon>
#include <QPixmap>

class QPainter;

namespace pindory {

// The product's icon: a yellow note with its bottom-right corner folded up and
// three lines of writing. The tray shows it, and the build turns the same
// drawing into the scalable icon that the desktop entry names.
class ProductIcon {
public:
    ProductIcon() = delete;

    // Paints the icon into the square (0, 0, side, side).
    static void paint(QPainter& painter, double side);
    // The icon as a transparent side x side pixmap.
    static QPixmap pixmap(int side);
    // The icon at the sizes trays ask for.
    static QIcon icon();
};

} // namespace pindory
