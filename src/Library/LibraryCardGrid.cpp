#include "LibraryCardGrid.h"

#include "LibraryModel.h"
#include "DropShadow.h"
#include "LibraryStickyCard.h"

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
    return LibraryStickyCard::margin + DropShadow::margin(18) + 10;
}

} // namespace

LibraryCardGrid::LibraryCardGrid(LibraryModel& model, LibraryGridColumns columns, Clock& clock, QWidget* parent)
    : QAbstractScrollArea(parent), m_model(model), m_columns(columns), m_clock(clock)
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
    connect(&m_model, &LibraryModel::filteredNotesChanged, this, &LibraryCardGrid::refresh);
    connect(&m_model, &LibraryModel::selectedIDChanged, this, &LibraryCardGrid::refresh);
    refresh();
}

LibraryCardGrid::~LibraryCardGrid() = default;

int LibraryCardGrid::columnCount(double width, const LibraryGridColumns& columns)
{
    const int count = static_cast<int>(std::floor((width + columns.spacing) / (columns.minimumWidth + columns.spacing)));
    return std::max(1, count);
}

double LibraryCardGrid::contentHeight(int rows)
{
    return rows == 0 ? 0 : 2 * padding + bottomExtra + rows * LibraryStickyCard::cardHeight + (rows - 1) * rowSpacing;
}

void LibraryCardGrid::setReduceMotion(bool reduceMotion)
{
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
    m_notes = m_model.filteredNotes();
    m_selected = m_model.selectedID();
    updateScrollRange();
    placeCards();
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
}

void LibraryCardGrid::updateScrollRange()
{
    const double inner = std::max(0.0, viewport()->width() - 2 * padding);
    const int columns = columnCount(inner, m_columns);
    const int rows = static_cast<int>((m_notes.size() + columns - 1) / columns);
    const int height = static_cast<int>(std::ceil(contentHeight(rows)));
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, height - viewport()->height()));
}

LibraryStickyCard* LibraryCardGrid::takeSpareCard()
{
    if (!m_spare.isEmpty()) {
        return m_spare.takeLast();
    }
    auto* card = new LibraryStickyCard(m_model, Note{}, false, m_clock, viewport());
    card->setReduceMotion(m_reduceMotion);
    connect(card, &LibraryStickyCard::lookChanged, viewport(), qOverload<>(&QWidget::update));
    return card;
}

void LibraryCardGrid::placeCards()
{
    const double width = viewport()->width();
    const double inner = std::max(0.0, width - 2 * padding);
    const int columns = columnCount(inner, m_columns);
    const double columnWidth = std::max(0.0, (inner - m_columns.spacing * (columns - 1)) / columns);
    const double pitch = LibraryStickyCard::cardHeight + rowSpacing;
    const int offset = verticalScrollBar()->value();
    const int reach = cardReach();

    // The rows whose cards, with their shadows, reach into the viewport.
    const int rows = static_cast<int>((m_notes.size() + columns - 1) / columns);
    const int firstRow =
        std::max(0, static_cast<int>(std::floor((offset - padding - LibraryStickyCard::cardHeight - reach) / pitch)) + 1);
    const int endRow =
        std::min(rows, static_cast<int>(std::ceil((viewport()->height() + reach + offset - padding) / pitch)));
    const qsizetype first = static_cast<qsizetype>(firstRow) * columns;
    const qsizetype end = std::min(m_notes.size(), static_cast<qsizetype>(std::max(firstRow, endRow)) * columns);

    // A note still in view keeps its card (and its hover); the cards of notes
    // that left the view are put aside for the ones that came into it.
    QHash<QUuid, LibraryStickyCard*> previous = std::exchange(m_bound, {});
    for (qsizetype i = first; i < end; ++i) {
        const QUuid& id = m_notes.at(i).id;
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
        const Note& note = m_notes.at(i);
        LibraryStickyCard* card = m_bound.value(note.id);
        if (!card) {
            card = takeSpareCard();
            m_bound.insert(note.id, card);
        }
        card->setNote(note, !m_selected.isNull() && note.id == m_selected);
        const int row = static_cast<int>(i / columns);
        const int column = static_cast<int>(i % columns);
        const double x = padding + column * (columnWidth + m_columns.spacing);
        const double y = padding + row * pitch;
        card->setGeometry(static_cast<int>(std::lround(x)) - margin,
                          static_cast<int>(std::lround(y)) - offset - margin,
                          static_cast<int>(std::lround(columnWidth)) + 2 * margin,
                          static_cast<int>(LibraryStickyCard::cardHeight) + 2 * margin);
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
}

} // namespace pindory
