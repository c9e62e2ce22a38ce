#pragma once

#include "EdgeSide.h"
#include "MotionValue.h"
#include "Note.h"

#include <QAbstractButton>

namespace pindory {

class FanPressStyle;

// One fanned card of the deck: the note's title on its paper colour, square
// against the screen edge and rounded on the inner side, with a 10 pt tab on
// the screen-edge side. Hovered, its label moves 4 pt inward (not with reduce
// motion). Clicking it emits clicked().
class FanCardView : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double tabWidth = 10;
    static constexpr double cornerRadius = 6;
    static constexpr double titlePadding = 8;
    static constexpr double hoverLift = 4;

    FanCardView(const Note& note, EdgeSide edge, bool reduceMotion, QWidget* parent = nullptr);

    const Note& note() const { return m_note; }
    EdgeSide edge() const { return m_edge; }
    bool reduceMotion() const { return m_reduceMotion; }
    bool isHovered() const { return m_isHovered; }
    void setNote(const Note& note);
    void setEdge(EdgeSide edge);
    void setReduceMotion(bool reduceMotion);
    // Whether the card takes the pointer; one that does not is no longer hovered.
    void setTakesHits(bool takesHits);
    bool takesHits() const { return !testAttribute(Qt::WA_TransparentForMouseEvents); }

    // The text the card shows: the title trimmed, or "Untitled".
    static QString title(const Note& note);
    static QFont titleFont();

    // The label's horizontal displacement now (negative is leftward).
    double labelOffset() const;
    // Where the label's displacement is heading.
    double targetLabelOffset() const;
    FanPressStyle& pressStyle() const { return *m_press; }
    void finishAnimations();

Q_SIGNALS:
    // The pointer came onto the card or left it (or the card stopped taking it).
    void hoveredChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);
    double liftDirection() const { return m_edge == EdgeSide::right ? -1 : 1; }

    Note m_note;
    EdgeSide m_edge;
    bool m_reduceMotion;
    bool m_isHovered = false;
    MotionValue m_hover;
    FanPressStyle* m_press = nullptr;
};

} // namespace pindory
