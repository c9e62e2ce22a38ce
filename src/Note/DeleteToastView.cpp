/*
 * Builds the toast's row of a "Note deleted" label and an Undo button and paints a rounded
 * translucent backing behind them. Both the button and Ctrl+Z emit undoRequested. The toast takes
 * strong focus while its button takes none, so key presses reach keyPressEvent.
 */
#include "DeleteToastView.h"

#include "RoundedBox.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace pindory {

namespace {

constexpr double cornerRadius = 10;
// A light translucent backing that reads over any desktop, in place of a blur.
const QColor backing(248, 248, 248, 224);
const QColor edge(255, 255, 255, 46);
const QColor text(28, 28, 30);

} // namespace

DeleteToastView::DeleteToastView(QWidget* parent)
    : QWidget(parent)
{
    // The corners outside the rounded box stay see-through, since paintEvent fills only the box.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);

    auto* label = new QLabel(QStringLiteral("Note deleted"), this);
    QFont labelFont = label->font();
    labelFont.setPixelSize(13);
    labelFont.setWeight(QFont::Medium);
    label->setFont(labelFont);
    QPalette labelPalette = label->palette();
    labelPalette.setColor(QPalette::WindowText, text);
    label->setPalette(labelPalette);
    row->addWidget(label, 0, Qt::AlignVCenter);

    m_undo = new QPushButton(QStringLiteral("Undo"), this);
    m_undo->setCursor(Qt::PointingHandCursor);
    // Without focus of its own the button leaves keyboard focus on the toast, where Ctrl+Z is
    // handled.
    m_undo->setFocusPolicy(Qt::NoFocus);
    m_undo->setStyleSheet(
        QStringLiteral("QPushButton { font-size: 11px; color: #1c1c1e; background: #ffffff;"
                       " border: 1px solid rgba(0, 0, 0, 0.18); border-radius: 5px; padding: 2px 9px; }"
                       "QPushButton:pressed { background: #e6e6e6; }"));
    row->addWidget(m_undo, 0, Qt::AlignVCenter);
    // Signal to signal: a click is passed on as undoRequested with no handler in between.
    connect(m_undo, &QPushButton::clicked, this, &DeleteToastView::undoRequested);
    setFocusPolicy(Qt::StrongFocus);
}

void DeleteToastView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    RoundedBox::paint(painter, QRectF(rect()), cornerRadius, backing, edge);
}

void DeleteToastView::keyPressEvent(QKeyEvent* event)
{
    // Only these four modifiers count, so flags such as the keypad one do not block the shortcut,
    // while Ctrl+Shift+Z goes on to the base handler.
    const Qt::KeyboardModifiers modifiers
        = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier);
    if (event->key() == Qt::Key_Z && modifiers == Qt::ControlModifier) {
        Q_EMIT undoRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace pindory
