#pragma once

#include "EdgeSide.h"
#include "NoteColor.h"

#include <QList>
#include <QRectF>
#include <QWidget>

class QVariantAnimation;

namespace pindory {

// A miniature desktop (dark frame, wallpaper, menu bar) with the deck's pill
// on one edge of its screen, and a caption naming the edge under it. A change
// of edge slides the pill to the other side over 0.35 s (ease in-out).
class DeckEdgePreview : public QWidget {
    Q_OBJECT
public:
    static constexpr double desktopWidth = 196;
    static constexpr double desktopHeight = 124;
    static constexpr double pillWidth = 8;
    static constexpr double pillHeight = 56;
    static constexpr int slideDurationMs = 350;

    DeckEdgePreview(EdgeSide edge, QList<NoteColor> dashColors, QWidget* parent = nullptr);

    EdgeSide edge() const { return m_edge; }
    // Moves the pill to the edge, sliding (nothing happens for the same edge).
    void setEdge(EdgeSide edge);
    QList<NoteColor> dashColors() const { return m_dashColors; }

    // "Left edge" or "Right edge".
    QString caption() const;
    // The miniature screen and the pill where it is drawn now, in this widget.
    static QRectF screenRect();
    QRectF pillRect() const;
    // The pill's rest rectangle on an edge.
    static QRectF pillRect(EdgeSide edge);
    // The slide between the edges (for tests to look at and finish).
    QVariantAnimation* slide() const { return m_slide; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static double pillCenterX(EdgeSide edge);
    void paintPill(QPainter& painter, const QRectF& pill) const;

    EdgeSide m_edge;
    QList<NoteColor> m_dashColors;
    double m_pillCenterX = 0;
    QVariantAnimation* m_slide = nullptr;
};

} // namespace pindory
