/*
 * Lays out the model's listing as a scrolling grid of note cards and creates widgets only for the
 * rows that reach into the viewport. placeCards binds the visible notes to card widgets and
 * recycles cards that scrolled away through a spare list, while the viewport paints their shadows
 * and the focus ring beneath them. A lazily rebuilt map from id to index, keyed by the model's
 * listing version, serves selection, keyboard navigation and accessibility. Selection changes are
 * announced to assistive technology only once the matching listing is shown.
 */
#include "LibraryCardGrid.h"

#include "DropShadow.h"
#include "FocusRing.h"
#include "LibraryChrome.h"
#include "LibraryGridAccessible.h"
#include "LibraryModel.h"
#include "LibraryPaperFill.h"
#include "LibraryStickyCard.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace pindory {

namespace {

// How far a card's drawing reaches beyond its place: the widget's margin for
// the hover lift and the deepest shadow (blur 18, 10 down).
int cardReach()
{
    // Used both to widen the range of rows that placeCards fills and to pad each shadow's repaint
    // test, so a card just outside the viewport still draws its shadow into it.
    return LibraryStickyCard::margin + DropShadow::margin(18) + 10;
}

// Where the columns lie at a viewport width.
struct Columns {
    int count = 1;
    double width = 0;
};

Columns columnsFor(double viewportWidth, const LibraryGridColumns& columns)
{
    const double inner = std::max(0.0, viewportWidth - 2 * LibraryCardGrid::padding);
    const int count = LibraryCardGrid::columnCount(inner, columns);
    // Example with a minimum width of 196, a spacing of 14 and 640 inner pixels: three columns,
    // each (640 - 2 × 14) / 3 = 204 wide.
    return { count, std::max(0.0, (inner - columns.spacing * (count - 1)) / count) };
}

constexpr double pitch = LibraryStickyCard::cardHeight + LibraryCardGrid::rowSpacing;

} // namespace

LibraryCardGrid::LibraryCardGrid(LibraryModel& model, LibraryGridColumns columns, Clock& clock, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_model(model)
    , m_columns(columns)
    , m_clock(clock)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(scrollStep);
    // The backdrop behind the grid shows through.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // A slim light scroll bar that reads on the dark backdrop.
    setStyleSheet(QStringLiteral(
        "QAbstractScrollArea { background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
        "QScrollBar::handle:vertical { background: rgba(232, 230, 221, 0.22); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::handle:vertical:hover { background: rgba(232, 230, 221, 0.36); }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    // One focus stop; the viewport and the cards pass clicks' focus to it.
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    LibraryGridAccessible::install();
    // A changed listing rebuilds the whole layout; a changed selection only re-places the cards
    // and announces the selection.
    connect(&m_model, &LibraryModel::filteredNotesChanged, this, &LibraryCardGrid::refresh);
    connect(&m_model, &LibraryModel::selectedIDChanged, this, &LibraryCardGrid::refreshSelection);
    // A new filter, colour choice or order starts at the top of its listing.
    connect(&m_model, &LibraryModel::filterChanged, this, &LibraryCardGrid::scrollToTopKeepingSelection);
    connect(&m_model, &LibraryModel::colorFilterChanged, this, &LibraryCardGrid::scrollToTopKeepingSelection);
    connect(&m_model, &LibraryModel::sortOrderChanged, this, &LibraryCardGrid::scrollToTopKeepingSelection);
    refresh();
}

LibraryCardGrid::~LibraryCardGrid() = default;

int LibraryCardGrid::columnCount(double width, const LibraryGridColumns& columns)
{
    // Every column but the last needs its width plus a spacing, which is why the spacing is added
    // to the width. For example, 640 wide with a minimum of 196 and a spacing of 14 gives
    // floor(654 / 210) = 3; the result is never below one.
    const int count
        = static_cast<int>(std::floor((width + columns.spacing) / (columns.minimumWidth + columns.spacing)));
    return std::max(1, count);
}

double LibraryCardGrid::contentHeight(int rows)
{
    // No rows means no height at all, not even padding. Two rows give 2 × padding + bottomExtra +
    // two card heights + one rowSpacing.
    return rows == 0 ? 0 : 2 * padding + bottomExtra + rows * LibraryStickyCard::cardHeight + (rows - 1) * rowSpacing;
}

void LibraryCardGrid::setReduceMotion(bool reduceMotion)
{
    // Spare cards get the setting too, so a recycled card moves like the visible ones.
    m_reduceMotion = reduceMotion;
    for (LibraryStickyCard* card : std::as_const(m_order)) {
        card->setReduceMotion(reduceMotion);
    }
    for (LibraryStickyCard* card : std::as_const(m_spare)) {
        card->setReduceMotion(reduceMotion);
    }
}

void LibraryCardGrid::refresh()
{
    m_positions.clear();
    // Remembering the version shown lets refreshSelection tell whether this refresh has already
    // run for the current listing.
    m_shownVersion = m_model.listingVersion();
    m_selected = m_model.selectedID();
    updateScrollRange();
    placeCards();
    if (!QAccessible::isActive()) {
        // With no assistive technology listening, nothing is owed, so a pending announcement is
        // dropped rather than sent later.
        m_announcePending = false;
        return;
    }
    QAccessibleEvent reordered(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reordered);
    // Told after the new listing, with the selection's place in it.
    if (m_announcePending || indexOf(m_selected) != m_announcedIndex) {
        announceSelection();
    }
}

void LibraryCardGrid::refreshSelection()
{
    m_selected = m_model.selectedID();
    placeCards();
    if (m_model.listingVersion() != m_shownVersion) {
        // The listing changed and its refresh is on its way: assistive
        // technology hears of the selection once it knows the new listing.
        m_announcePending = true;
        return;
    }
    announceSelection();
}

LibraryModel::Listing LibraryCardGrid::listed() const
{
    return m_model.listed();
}

qsizetype LibraryCardGrid::indexOf(const QUuid& id) const
{
    if (id.isNull()) {
        return -1;
    }
    const LibraryModel::Listing notes = listed();
    // The map is rebuilt on demand: a version change empties it, and the next lookup on a
    // non-empty listing fills it in one pass, so later lookups on the same listing reuse it.
    if (m_positionsVersion != m_model.listingVersion()) {
        m_positions.clear();
        m_positionsVersion = m_model.listingVersion();
    }
    if (m_positions.isEmpty() && !notes.isEmpty()) {
        m_positions.reserve(notes.size());
        for (qsizetype i = 0; i < notes.size(); ++i) {
            m_positions.insert(notes.at(i).id, i);
        }
    }
    return m_positions.value(id, -1);
}

void LibraryCardGrid::activate(const QUuid& id)
{
    const qsizetype index = indexOf(id);
    if (index < 0) {
        return;
    }
    // Selects the card and scrolls to it first, then presents the editor, as a click does; an
    // unlisted id does nothing.
    selectIndex(index);
    m_model.setEditorPresented(true);
}

int LibraryCardGrid::columnCount() const
{
    return columnsFor(viewport()->width(), m_columns).count;
}

QRect LibraryCardGrid::noteRect(qsizetype index) const
{
    const Columns columns = columnsFor(viewport()->width(), m_columns);
    // Example with three columns: index 5 lies in row 1, column 2. The y value subtracts the
    // scroll offset, so the rect is in viewport coordinates.
    const int row = static_cast<int>(index / columns.count);
    const int column = static_cast<int>(index % columns.count);
    const double x = padding + column * (columns.width + m_columns.spacing);
    const double y = padding + row * pitch;
    return QRect(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)) - verticalScrollBar()->value(),
        static_cast<int>(std::lround(columns.width)), static_cast<int>(LibraryStickyCard::cardHeight));
}

void LibraryCardGrid::scrollToNote(qsizetype index)
{
    if (index < 0 || index >= listed().size()) {
        return;
    }
    const QRect card = noteRect(index);
    const int margin = static_cast<int>(padding);
    QScrollBar* bar = verticalScrollBar();
    // bottom() + 1 is the card's exclusive bottom edge. When it passes the viewport height less
    // the padding margin, the view scrolls down by the difference.
    if (card.bottom() + 1 > viewport()->height() - margin) {
        bar->setValue(bar->value() + card.bottom() + 1 - (viewport()->height() - margin));
    }
    // The top wins when the card is taller than the view.
    const QRect moved = noteRect(index);
    if (moved.top() < margin) {
        bar->setValue(bar->value() + moved.top() - margin);
    }
}

void LibraryCardGrid::scrollToTopKeepingSelection()
{
    // The listing may not have been re-read yet when the choice is told.
    refresh();
    // Jumps to the top, then scrolls only as far as needed to keep the selected card in view; an
    // unlisted selection stays at the top.
    verticalScrollBar()->setValue(0);
    scrollToNote(indexOf(m_selected));
}

void LibraryCardGrid::selectIndex(qsizetype index)
{
    // The index must be in range. The model is told only when the id differs, but the grid scrolls
    // to the card either way.
    const QUuid id = listed().at(index).id;
    if (id != m_selected) {
        m_model.setSelectedID(id);
    }
    scrollToNote(index);
}

void LibraryCardGrid::keyPressEvent(QKeyEvent* event)
{
    const LibraryModel::Listing notes = listed();
    const qsizetype count = notes.size();
    const Qt::KeyboardModifiers held
        = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool plain = held == Qt::NoModifier;
    const bool homeOrEnd = event->key() == Qt::Key_Home || event->key() == Qt::Key_End;
    // An empty grid, or any modifier combination other than Ctrl with Home or End, goes to the
    // scroll area's default handling.
    if (count == 0 || !(plain || (homeOrEnd && held == Qt::ControlModifier))) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const qsizetype current = indexOf(m_selected);
    const qsizetype columns = columnCount();
    // A page is the number of whole rows that fit in the viewport, at least one, times the
    // columns. With three columns and two whole rows visible, a page moves six cards.
    const qsizetype page = columns * std::max(1, static_cast<int>(viewport()->height() / pitch));
    const qsizetype last = count - 1;
    qsizetype target = -1;
    switch (event->key()) {
    case Qt::Key_Left:
        target = current < 0 ? 0 : std::max<qsizetype>(0, current - 1);
        break;
    case Qt::Key_Right:
        target = current < 0 ? 0 : std::min(last, current + 1);
        break;
    case Qt::Key_Up:
        target = current < 0 ? 0 : (current >= columns ? current - columns : current);
        break;
    // Example with three columns and eight cards (last index 7): from 4, Down goes to 7. From 5,
    // where 8 is past the end but row 1 is above the last row, it also goes to 7. From 6, already
    // in the last row, it stays.
    case Qt::Key_Down:
        // From the row above a shorter last row, down goes to the last card.
        target = current < 0                     ? 0
            : current + columns <= last          ? current + columns
            : current / columns < last / columns ? last
                                                 : current;
        break;
    case Qt::Key_PageUp:
        // A Page Up that would pass the top lands in the same column of the first row: from 5,
        // with three columns and a page of six, it goes to 2.
        target = current < 0 ? 0 : (current >= page ? current - page : current % columns);
        break;
    case Qt::Key_PageDown:
        target = current < 0 ? 0 : std::min(last, current + page);
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = last;
        break;
    case Qt::Key_Space:
        // As a click on the selected card: the editor opens on it.
        activate(notes.at(current < 0 ? 0 : current).id);
        event->accept();
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Every movement key ends here; the model hears of the target only when it differs, and the
    // target is scrolled into view.
    selectIndex(target);
    event->accept();
}

void LibraryCardGrid::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    // Gaining focus also announces the selected card as focused when assistive technology is
    // listening.
    announceSelection();
}

void LibraryCardGrid::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void LibraryCardGrid::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        redrawCards();
    }
}

void LibraryCardGrid::redrawCards()
{
    for (LibraryStickyCard* card : std::as_const(m_order)) {
        card->redraw();
    }
    for (LibraryStickyCard* card : std::as_const(m_spare)) {
        card->redraw();
    }
}

void LibraryCardGrid::announceSelection()
{
    // The pending flag is cleared and the index remembered even when nothing is sent, so the next
    // refresh compares against this index.
    m_announcePending = false;
    const qsizetype index = indexOf(m_selected);
    m_announcedIndex = index;
    if (!QAccessible::isActive() || index < 0) {
        return;
    }
    QAccessibleEvent selection(this, QAccessible::Selection);
    selection.setChild(static_cast<int>(index));
    QAccessible::updateAccessibility(&selection);
    if (hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(static_cast<int>(index));
        QAccessible::updateAccessibility(&focus);
    }
}

bool LibraryCardGrid::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        m_pointer = static_cast<QMouseEvent*>(event)->position();
        break;
    case QEvent::Wheel:
        // The wheel turns where the pointer rests: what comes under it lifts.
        m_pointer = static_cast<QWheelEvent*>(event)->position();
        break;
    case QEvent::Leave:
        // Leaving the viewport forgets the pointer, so scrolling afterwards changes no hover.
        m_pointer.reset();
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void LibraryCardGrid::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // The cards draw in the application's fonts. Under the grid's style sheet
    // neither they nor, after a first change, the grid hear of a new one;
    // the window always does.
    QWidget* shownIn = window();
    // The filter moves with the grid when the grid is shown in a different top-level window.
    if (shownIn != m_window) {
        if (m_window) {
            m_window->removeEventFilter(this);
        }
        m_window = shownIn;
        m_window->installEventFilter(this);
    }
}

bool LibraryCardGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::ApplicationFontChange) {
        redrawCards();
    }
    // The pointer moving over a card, in viewport coordinates.
    if (event->type() == QEvent::MouseMove && watched->isWidgetType()) {
        auto* card = static_cast<QWidget*>(watched);
        // Cards get this filter in takeSpareCard. Mapping to the parent turns the position inside
        // a card into viewport coordinates.
        if (card->parentWidget() == viewport()) {
            m_pointer = card->mapToParent(static_cast<QMouseEvent*>(event)->position());
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void LibraryCardGrid::updateHover()
{
    if (!m_pointer) {
        return;
    }
    for (LibraryStickyCard* card : std::as_const(m_order)) {
        const QPointF inside = *m_pointer - QPointF(card->pos());
        // Hover tests the pointer against the card's paper shape in card-local coordinates, not
        // against its rectangle, so points inside the rectangle but off the paper do not count.
        card->setHovered(LibraryPaperFill::shape(card->cardRect()).contains(inside));
    }
}

void LibraryCardGrid::resizeEvent(QResizeEvent*)
{
    // Both this widget's and the viewport's size changes arrive here.
    updateScrollRange();
    placeCards();
}

void LibraryCardGrid::scrollContentsBy(int, int)
{
    placeCards();
    // Cards move under a resting pointer: the hover follows it.
    updateHover();
}

void LibraryCardGrid::updateScrollRange()
{
    const int columns = columnCount();
    // Rows are rounded up: seven notes in three columns take three rows.
    const int rows = static_cast<int>((listed().size() + columns - 1) / columns);
    const int height = static_cast<int>(std::ceil(contentHeight(rows)));
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // Content shorter than the viewport gives a zero range, so the as-needed scroll bar hides.
    bar->setRange(0, std::max(0, height - viewport()->height()));
}

LibraryStickyCard* LibraryCardGrid::takeSpareCard()
{
    if (!m_spare.isEmpty()) {
        return m_spare.takeLast();
    }
    // A new card starts with an empty note and unselected, and placeCards gives it its note. A
    // change in its look repaints the viewport because the viewport draws the card's shadow.
    auto* card = new LibraryStickyCard(m_model, Note {}, false, m_clock, viewport());
    card->setReduceMotion(m_reduceMotion);
    connect(card, &LibraryStickyCard::lookChanged, viewport(), qOverload<>(&QWidget::update));
    card->installEventFilter(this);
    return card;
}

void LibraryCardGrid::placeCards()
{
    const int columns = columnCount();
    const int offset = verticalScrollBar()->value();
    const int reach = cardReach();

    // The rows whose cards, with their shadows, reach into the viewport.
    const LibraryModel::Listing notes = listed();
    const int rows = static_cast<int>((notes.size() + columns - 1) / columns);
    // Row r's card spans from padding + r × pitch to that plus cardHeight, and its drawing reaches
    // further by reach. floor(...) + 1 is the first row whose drawing ends below the scroll
    // offset.
    const int firstRow = std::max(
        0, static_cast<int>(std::floor((offset - padding - LibraryStickyCard::cardHeight - reach) / pitch)) + 1);
    // Takes the rows whose top, less reach, starts above the viewport's bottom edge, capped at the
    // row count.
    const int endRow
        = std::min(rows, static_cast<int>(std::ceil((viewport()->height() + reach + offset - padding) / pitch)));
    const qsizetype first = static_cast<qsizetype>(firstRow) * columns;
    const qsizetype end = std::min(notes.size(), static_cast<qsizetype>(std::max(firstRow, endRow)) * columns);

    // A note still in view keeps its card (and its hover); the cards of notes
    // that left the view are put aside for the ones that came into it.
    QHash<QUuid, LibraryStickyCard*> previous = std::exchange(m_bound, {});
    for (qsizetype i = first; i < end; ++i) {
        const QUuid& id = notes.at(i).id;
        if (LibraryStickyCard* card = previous.take(id)) {
            m_bound.insert(id, card);
        }
    }
    for (LibraryStickyCard* card : std::as_const(previous)) {
        card->release();
        m_spare.append(card);
    }

    m_order.clear();
    const int margin = LibraryStickyCard::margin;
    for (qsizetype i = first; i < end; ++i) {
        const Note& note = notes.at(i);
        LibraryStickyCard* card = m_bound.value(note.id);
        if (!card) {
            card = takeSpareCard();
            m_bound.insert(note.id, card);
        }
        card->setNote(note, !m_selected.isNull() && note.id == m_selected);
        // The widget is larger than the card by the card margin on every side, leaving room for
        // the lift and the shadow.
        card->setGeometry(noteRect(i).adjusted(-margin, -margin, margin, margin));
        card->show();
        m_order.append(card);
    }
    viewport()->update();
}

void LibraryCardGrid::paintEvent(QPaintEvent* event)
{
    // Every card's shadow, beneath all the cards.
    QPainter painter(viewport());
    const int reach = cardReach();
    for (const LibraryStickyCard* card : std::as_const(m_order)) {
        if (!event->rect().intersects(card->geometry().adjusted(-reach, -reach, reach, reach))) {
            continue;
        }
        painter.save();
        painter.translate(card->pos());
        card->paintShadow(painter);
        painter.restore();
    }
    // The focus ring around the selected card while the grid has the focus.
    if (hasFocus()) {
        // The ring needs a bound card; when the selected card is out of range, no ring is drawn.
        if (const LibraryStickyCard* card = m_bound.value(m_selected)) {
            const QRectF shape = card->currentShape().boundingRect().translated(card->pos());
            FocusRing::paintAround(painter, shape, LibraryStickyCard::cornerRadius, LibraryChrome::ink());
        }
    }
}

} // namespace pindory
