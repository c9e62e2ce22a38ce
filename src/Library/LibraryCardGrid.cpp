#include "LibraryCardGrid.h"

#include "LibraryModel.h"
#include "LibraryStickyCard.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <cmath>

namespace pindory {

// The scrolled content: draws every card's shadow beneath the cards.
class LibraryCardGrid::Canvas : public QWidget {
public:
    Canvas(LibraryCardGrid& grid, QWidget* parent) : QWidget(parent), m_grid(grid)
    {
        setAutoFillBackground(false);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (LibraryStickyCard* card : m_grid.cards()) {
            painter.save();
            painter.translate(card->pos());
            card->paintShadow(painter);
            painter.restore();
        }
    }

private:
    LibraryCardGrid& m_grid;
};

LibraryCardGrid::LibraryCardGrid(LibraryModel& model, LibraryGridColumns columns, Clock& clock, QWidget* parent)
    : QScrollArea(parent), m_model(model), m_columns(columns), m_clock(clock)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // A slim light scroll bar that reads on the dark backdrop.
    setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
        "QScrollBar::handle:vertical { background: rgba(232, 230, 221, 0.22); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::handle:vertical:hover { background: rgba(232, 230, 221, 0.36); }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    m_canvas = new Canvas(*this, viewport());
    setWidget(m_canvas);
    // The backdrop behind the grid shows through.
    m_canvas->setAutoFillBackground(false);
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

void LibraryCardGrid::setReduceMotion(bool reduceMotion)
{
    m_reduceMotion = reduceMotion;
    for (LibraryStickyCard* card : std::as_const(m_order)) {
        card->setReduceMotion(reduceMotion);
    }
}

void LibraryCardGrid::refresh()
{
    const QList<Note> notes = m_model.filteredNotes();
    const QUuid selected = m_model.selectedID();
    QHash<QUuid, LibraryStickyCard*> kept;
    QList<LibraryStickyCard*> order;
    for (const Note& note : notes) {
        LibraryStickyCard* card = m_cards.take(note.id);
        const bool isSelected = !selected.isNull() && note.id == selected;
        if (card) {
            card->setNote(note, isSelected);
        } else {
            card = new LibraryStickyCard(m_model, note, isSelected, m_clock, m_canvas);
            card->setReduceMotion(m_reduceMotion);
            connect(card, &LibraryStickyCard::lookChanged, m_canvas, qOverload<>(&QWidget::update));
            card->show();
        }
        kept.insert(note.id, card);
        order.append(card);
    }
    for (LibraryStickyCard* gone : std::as_const(m_cards)) {
        gone->hide();
        gone->deleteLater();
    }
    m_cards = kept;
    m_order = order;
    relayout();
}

bool LibraryCardGrid::viewportEvent(QEvent* event)
{
    const bool handled = QScrollArea::viewportEvent(event);
    if (event->type() == QEvent::Resize) {
        relayout();
    }
    return handled;
}

void LibraryCardGrid::relayout()
{
    const double width = viewport()->width();
    const double inner = std::max(0.0, width - 2 * padding);
    const int columns = columnCount(inner, m_columns);
    const double columnWidth =
        std::max(0.0, (inner - m_columns.spacing * (columns - 1)) / columns);
    const int rows = (static_cast<int>(m_order.size()) + columns - 1) / columns;
    const double height = rows == 0 ? 0
                                    : 2 * padding + bottomExtra + rows * LibraryStickyCard::cardHeight
                                          + (rows - 1) * rowSpacing;
    m_canvas->resize(static_cast<int>(width), static_cast<int>(std::ceil(height)));
    const int margin = LibraryStickyCard::margin;
    for (int i = 0; i < m_order.size(); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        const double x = padding + column * (columnWidth + m_columns.spacing);
        const double y = padding + row * (LibraryStickyCard::cardHeight + rowSpacing);
        m_order.at(i)->setGeometry(static_cast<int>(std::lround(x)) - margin, static_cast<int>(std::lround(y)) - margin,
                                   static_cast<int>(std::lround(columnWidth)) + 2 * margin,
                                   static_cast<int>(LibraryStickyCard::cardHeight) + 2 * margin);
    }
    m_canvas->update();
}

} // namespace pindory
