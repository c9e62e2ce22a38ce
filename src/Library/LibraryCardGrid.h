#pragma once

#include "Clock.h"

#include <QHash>
#include <QList>
#include <QScrollArea>
#include <QUuid>

namespace pindory {

class LibraryModel;
class LibraryStickyCard;

// The grid columns: adaptive, each at least `minimumWidth` wide, `spacing` apart.
struct LibraryGridColumns {
    double minimumWidth = 196;
    double spacing = 14;
};

// The scrolling grid of note cards: one card per listed note of the model, in
// list order, 14 between rows, 18 of padding around (46 at the bottom), the
// columns as wide as the space allows. The cards' shadows are drawn beneath
// all the cards. Cards are kept per note id across updates.
class LibraryCardGrid : public QScrollArea {
    Q_OBJECT
public:
    static constexpr double padding = 18;
    static constexpr double bottomExtra = 28;
    static constexpr double rowSpacing = 14;

    LibraryCardGrid(LibraryModel& model, LibraryGridColumns columns, Clock& clock,
                    QWidget* parent = nullptr);
    ~LibraryCardGrid() override;

    // The cards in list order.
    QList<LibraryStickyCard*> cards() const { return m_order; }
    LibraryStickyCard* card(const QUuid& id) const { return m_cards.value(id); }
    void setReduceMotion(bool reduceMotion);

    // Column count and width for an available width (the grid's inner width).
    static int columnCount(double width, const LibraryGridColumns& columns);

    // Re-reads the listed notes and the selection.
    void refresh();

protected:
    bool viewportEvent(QEvent* event) override;

private:
    class Canvas;
    void relayout();

    LibraryModel& m_model;
    LibraryGridColumns m_columns;
    Clock& m_clock;
    bool m_reduceMotion = false;
    Canvas* m_canvas = nullptr;
    QHash<QUuid, LibraryStickyCard*> m_cards;
    QList<LibraryStickyCard*> m_order;
};

} // namespace pindory
