#pragma once

#include "NoteColor.h"

#include <QPainterPath>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace pindory {

// The paper of a library card or of the editor overlay's card: a rounded
// rectangle (radius 14) in the note colour's fill, a white highlight fading out
// from the top centre to 42 % of the height, and a fine light edge (white 0.28,
// 0.6 points, inside the shape). Use it as a widget behind a card's content
// (it takes no clicks: they reach what lies under it), or call paint().
class LibraryPaperFill : public QWidget {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 14;
    static constexpr double highlightOpacity = 0.28;
    static constexpr double highlightEnd = 0.42;
    static constexpr double edgeWidth = 0.6;
    static constexpr double edgeOpacity = 0.28;

    explicit LibraryPaperFill(NoteColor color = NoteColor::yellow, QWidget* parent = nullptr);

    NoteColor color() const { return m_color; }
    // Repaints when the colour changes.
    void setColor(NoteColor color);

    // Paints the paper into rect.
    static void paint(QPainter& painter, const QRectF& rect, NoteColor color);
    // The card shape (continuous rounded rectangle of radius 14) for clipping
    // and hit testing.
    static QPainterPath shape(const QRectF& rect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NoteColor m_color;
};

} // namespace pindory
