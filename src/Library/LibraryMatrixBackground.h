#pragma once

#include <QSizeF>
#include <QWidget>

class QPainter;

namespace pindory {

// The library's backdrop: the matrix colour with a faint grid of white dots
// (opacity 0.06, 1.4 points across, every 22 points from the top-left corner).
// Use it as a widget behind the library view, or call paint() from another
// widget's paintEvent.
class LibraryMatrixBackground : public QWidget {
    Q_OBJECT
public:
    static constexpr double spacing = 22;
    static constexpr double dotSize = 1.4;
    static constexpr double dotOpacity = 0.06;

    explicit LibraryMatrixBackground(QWidget* parent = nullptr);

    // Paints the backdrop into the rectangle (0, 0, size) of the painter's space.
    static void paint(QPainter& painter, const QSizeF& size);
    // Columns and rows of dots for a size: x = 0, 22, ... while x < width (none
    // when either side is 0).
    static int columnCount(double width);
    static int rowCount(double height);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pindory
