#pragma once

#include "EdgeSide.h"
#include "MotionValue.h"
#include "Note.h"

#include <QList>
#include <QPainterPath>
#include <QWidget>

namespace pindory {

// The slim marker on the screen edge: a dark translucent bar, square against
// the edge and rounded on the inner side, with one coloured dash per note.
// Hovered, it grows 2 pt inward, its border brightens and it glows.
//
// The widget reaches glowMargin beyond the bar on every side, so the glow has
// room; only the bar itself takes clicks (a click beside it passes to the
// parent). A click on the bar emits tapped().
class PillView : public QWidget {
    Q_OBJECT
public:
    static constexpr double width = 12;
    static constexpr double hoveredWidth = 14;
    static constexpr double cornerRadius = 6;
    static constexpr double dashWidth = 3;
    static constexpr double dashHeight = 8;
    static constexpr double dashSpacing = 4;
    static constexpr double glowMargin = 10;

    PillView(const QList<Note>& notes, EdgeSide edge, QWidget* parent = nullptr);

    const QList<Note>& notes() const { return m_notes; }
    EdgeSide edge() const { return m_edge; }
    bool isHovered() const { return m_isHovered; }
    void setNotes(const QList<Note>& notes);
    void setEdge(EdgeSide edge);
    // Places the bar at this rectangle of the parent (the widget itself is larger).
    void setPillRect(const QRectF& rect);
    QRectF pillRect() const { return m_pillRect; }
    // The opacity the root view animates; the whole pill is drawn at it.
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }
    // Whether the pill takes the pointer; one that does not is no longer hovered.
    void setTakesHits(bool takesHits);
    bool takesHits() const { return !testAttribute(Qt::WA_TransparentForMouseEvents); }

    // The bar's shape now, in widget coordinates.
    QPainterPath shape() const;
    // The rectangles of the dashes, in widget coordinates, top first.
    QList<QRectF> dashRects() const;
    // Height of the dash column for n notes.
    static double dashColumnHeight(int count);
    void finishAnimations() { m_hover.finish(); }

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF barRect() const;
    void setHovered(bool hovered);

    QList<Note> m_notes;
    EdgeSide m_edge;
    QRectF m_pillRect;
    double m_opacity = 1;
    bool m_isHovered = false;
    bool m_pressed = false;
    MotionValue m_hover;
};

} // namespace pindory
