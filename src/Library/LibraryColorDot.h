#pragma once

#include "NoteColor.h"

#include <QAbstractButton>
#include <QColor>

class QPainter;

namespace pindory {

// A round colour button of the library: a circle of the colour's paper fill
// with a thin dark ring inside its edge, and, when marked, a 1.5-point ring
// whose outer edge lies 2.5 points outside the circle. The button reaches
// 3 points beyond the circle on every side.
class LibraryColorDot : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double padding = 3;

    struct Look {
        double diameter = 12;
        // Inner ring: black at this opacity and width, plain and marked.
        double ringOpacity = 0.2;
        double ringWidth = 0.5;
        double markedRingOpacity = 0.4;
        double markedRingWidth = 1.5;
        // The outer ring's colour when marked.
        QColor markColor;
    };

    LibraryColorDot(NoteColor color, const Look& look, QWidget* parent = nullptr);

    NoteColor color() const { return m_color; }
    bool isMarked() const { return m_marked; }
    void setMarked(bool marked);
    void setMarkColor(const QColor& color);
    // The focus ring around the dot, clear of the ring that marks it, painted
    // by the parent (it reaches beyond the button) in the parent's coordinates.
    void paintFocusRing(QPainter& painter, const QColor& color) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NoteColor m_color;
    Look m_look;
    bool m_marked = false;
};

} // namespace pindory
