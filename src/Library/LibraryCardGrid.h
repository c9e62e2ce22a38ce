#pragma once

#include "Clock.h"
#include "LibraryModel.h"
#include "Note.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QUuid>

#include <optional>

namespace pindory {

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
//
// The grid is one keyboard focus stop. Inside it the arrow keys move the
// model's selection card by card (up and down by a row), Home and End (also
// with Ctrl) go to the first and the last listed note, Page Up and Page Down
// by a screenful, and Space opens the editor on the selection as a click
// does; the selected card is kept in view. While the grid has the focus the
// selected card wears the focus ring. For assistive technology the grid is a
// list of every listed note, each a button named with its display title,
// whether or not it has a card widget at the moment.
class LibraryCardGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr double padding = 18;
    static constexpr double bottomExtra = 28;
    static constexpr double rowSpacing = 14;
    static constexpr int scrollStep = 20;

    LibraryCardGrid(LibraryModel& model, LibraryGridColumns columns, Clock& clock, QWidget* parent = nullptr);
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

    // The listed notes, as the grid shows them (read from the model: the grid
    // keeps no copy).
    LibraryModel::Listing listed() const;
    // The position of a note in the listing, else -1.
    qsizetype indexOf(const QUuid& id) const;
    // The model's selection as the grid shows it.
    const QUuid& selectedID() const { return m_selected; }
    // As a click on the note's card: selects it and opens the editor on it.
    void activate(const QUuid& id);
    // Where the card of the listed note at `index` lies (without its shadow
    // and lift), in viewport coordinates, whether or not it is in view.
    QRect noteRect(qsizetype index) const;
    // The number of columns at the present width.
    int columnCount() const;
    // Scrolls the least that brings the listed note at `index` wholly into view.
    void scrollToNote(qsizetype index);
    // Shows the listing from its first row, then the selected card in view.
    void scrollToTopKeepingSelection();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshSelection();
    // Every card draws itself anew (the fonts or the style changed).
    void redrawCards();
    // Selects the listed note at `index` and brings it into view.
    void selectIndex(qsizetype index);
    // Every card in view lifts when the last known pointer position is over it.
    void updateHover();
    // Tells assistive technology which card is selected (and focused).
    void announceSelection();
    void updateScrollRange();
    // Gives every note in view a card at its place; hides the others.
    void placeCards();
    LibraryStickyCard* takeSpareCard();

    LibraryModel& m_model;
    LibraryGridColumns m_columns;
    Clock& m_clock;
    bool m_reduceMotion = false;
    // The position of each listed note, built when first asked for, and the
    // model's listing version it was built for.
    mutable QHash<QUuid, qsizetype> m_positions;
    mutable quint64 m_positionsVersion = 0;
    // The listing version of the last refresh; a selection that changes
    // before the refresh of a newer listing is announced by that refresh.
    quint64 m_shownVersion = 0;
    bool m_announcePending = false;
    // The selected note's position as last announced.
    qsizetype m_announcedIndex = -1;
    QUuid m_selected;
    // Cards in view by note id, and in list order.
    QHash<QUuid, LibraryStickyCard*> m_bound;
    QList<LibraryStickyCard*> m_order;
    // Hidden cards, ready to show another note.
    QList<LibraryStickyCard*> m_spare;
    // The window the grid was last shown in, watched for font changes.
    QPointer<QWidget> m_window;
    // Where the pointer was last seen over the grid, in viewport coordinates.
    std::optional<QPointF> m_pointer;
};

} // namespace pindory
