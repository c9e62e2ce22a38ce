#pragma once

#include "Clock.h"
#include "Note.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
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
// all the cards.
//
// Only the notes in view (their card or its shadow reaching into the visible
// area) have a card widget. A note keeps its card while it stays in view;
// cards of notes that scroll away are reused for the notes that come into
// view, so the grid holds about one screenful of cards at any list length.
class LibraryCardGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr double padding = 18;
    static constexpr double bottomExtra = 28;
    static constexpr double rowSpacing = 14;
    static constexpr int scrollStep = 20;

    LibraryCardGrid(LibraryModel& model, LibraryGridColumns columns, Clock& clock,
                    QWidget* parent = nullptr);
    ~LibraryCardGrid() override;

    // The cards in view, in list order.
    QList<LibraryStickyCard*> cards() const { return m_order; }
    // The card of a note in view, else null.
    LibraryStickyCard* card(const QUuid& id) const { return m_bound.value(id); }
    void setReduceMotion(bool reduceMotion);

    // Column count and width for an available width (the grid's inner width).
    static int columnCount(double width, const LibraryGridColumns& columns);
    // The height of the whole grid, padding included, for a number of rows.
    static double contentHeight(int rows);

    // Re-reads the listed notes and the selection.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollRange();
    // Gives every note in view a card at its place; hides the others.
    void placeCards();
    LibraryStickyCard* takeSpareCard();

    LibraryModel& m_model;
    LibraryGridColumns m_columns;
    Clock& m_clock;
    bool m_reduceMotion = false;
    QList<Note> m_notes;
    QUuid m_selected;
    // Cards in view by note id, and in list order.
    QHash<QUuid, LibraryStickyCard*> m_bound;
    QList<LibraryStickyCard*> m_order;
    // Hidden cards, ready to show another note.
    QList<LibraryStickyCard*> m_spare;
};

} // namespace pindory
