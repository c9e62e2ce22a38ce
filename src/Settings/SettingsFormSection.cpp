/*
 * Lays out a section as a vertical stack of an optional header label, the row box and an optional
 * footer label. It paints the box and its dividers itself, behind the child widgets. Each added
 * row is wrapped in a padded cell inside the box, while rows() returns the rows as they were
 * given.
 */
#include "SettingsFormSection.h"

#include "RoundedBox.h"
#include "SettingsStyle.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace pindory {

SettingsFormSection::SettingsFormSection(const QString& header, const QString& footer, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Empty header or footer text creates no label, so header() and footer() return null.
    if (!header.isEmpty()) {
        m_header = new QLabel(header, this);
        m_header->setTextFormat(Qt::PlainText);
        m_header->setContentsMargins(rowHorizontalPadding, 0, rowHorizontalPadding, 0);
        SettingsStyle::styleLabel(
            m_header, SettingsStyle::systemFont(13, QFont::DemiBold), SettingsStyle::primaryLabel());
        layout->addWidget(m_header);
    }
    m_box = new QWidget(this);
    m_boxLayout = new QVBoxLayout(m_box);
    m_boxLayout->setContentsMargins(0, 0, 0, 0);
    m_boxLayout->setSpacing(0);
    layout->addWidget(m_box);
    if (!footer.isEmpty()) {
        m_footer = SettingsStyle::hintLabel(footer, this);
        m_footer->setContentsMargins(rowHorizontalPadding, 0, rowHorizontalPadding, 0);
        layout->addWidget(m_footer);
    }
}

void SettingsFormSection::addRow(QWidget* row)
{
    auto* cell = new QWidget(m_box);
    auto* cellLayout = new QVBoxLayout(cell);
    // The cell, not the row, carries the padding, so the divider inset below lines up with the
    // rows' content.
    cellLayout->setContentsMargins(rowHorizontalPadding, rowVerticalPadding, rowHorizontalPadding, rowVerticalPadding);
    cellLayout->setSpacing(0);
    cellLayout->addWidget(row);
    m_boxLayout->addWidget(cell);
    m_rows.append(row);
}

QRect SettingsFormSection::boxRect() const
{
    return m_box->geometry();
}

void SettingsFormSection::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(boxRect());
    RoundedBox::paint(painter, box, boxRadius, SettingsStyle::primary(0.03), SettingsStyle::primary(0.07), 0.5);

    // A hairline between neighbouring rows, inset like the rows' content.
    painter.setPen(QPen(SettingsStyle::primary(0.08), 0.5));
    // Starts at the second cell so lines fall only between rows, and skips hidden cells.
    for (int index = 1; index < m_boxLayout->count(); ++index) {
        const QWidget* cell = m_boxLayout->itemAt(index)->widget();
        if (!cell || !cell->isVisible()) {
            continue;
        }
        // Cell geometry is relative to the box widget, so the box's top is added.
        const double y = box.top() + cell->geometry().top();
        painter.drawLine(QPointF(box.left() + rowHorizontalPadding, y), QPointF(box.right() - rowHorizontalPadding, y));
    }
}

} // namespace pindory
