/*
 * Holds the shared look of the settings window: colours as black at set opacities, a light
 * palette, system fonts at exact pixel sizes, and factories for labels, buttons and row layouts
 * built from them. Fonts go through fontOf, which takes the platform's general or fixed font,
 * forces the weight, drops italics and sets the size through setSize. The row builders reparent
 * the given control into a new container and return that container for the caller to add.
 */
#include "SettingsStyle.h"

#include "FocusRingFrame.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace pindory::SettingsStyle {

namespace {

constexpr double bodySize = 13;
constexpr double captionSize = 11;

void setSize(QFont& font, double size)
{
    // Whole sizes go straight to pixels, so 13 becomes setPixelSize(13) whatever the screen's DPI.
    if (size == std::round(size)) {
        font.setPixelSize(int(size));
        return;
    }
    // A fractional pixel size, through the point size the screen turns into it.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, 96 dpi is assumed; there 12.5 px becomes 12.5 × 72 / 96 = 9.375 pt.
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    font.setPointSizeF(size * 72.0 / dpi);
}

QFont fontOf(QFontDatabase::SystemFont kind, double size, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(kind);
    font.setWeight(weight);
    // Reset in case the platform's system font is italic, so every font comes back upright.
    font.setItalic(false);
    setSize(font, size);
    return font;
}

} // namespace

QColor windowBackground()
{
    return QColor(236, 236, 236);
}

QColor primaryLabel()
{
    return primary(0.85);
}

QColor secondaryLabel()
{
    return primary(0.5);
}

QColor primary(double opacity)
{
    QColor color(0, 0, 0);
    // opacity is taken from 0 to 1; primaryLabel (0.85) and secondaryLabel (0.5) are this black at
    // those alphas.
    color.setAlphaF(float(opacity));
    return color;
}

QColor accent()
{
    // Read from the application palette at each call, so it reflects a palette change made later.
    return QApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

QPalette lightPalette()
{
    QPalette palette;
    const QColor text(26, 26, 26);
    const QColor disabledText(0, 0, 0, 64);
    palette.setColor(QPalette::Window, windowBackground());
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(245, 245, 245));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(252, 252, 252));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Midlight, QColor(240, 240, 240));
    palette.setColor(QPalette::Mid, QColor(200, 200, 200));
    palette.setColor(QPalette::Dark, QColor(160, 160, 160));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0, 90));
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 240));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, secondaryLabel());
    palette.setColor(QPalette::Highlight, accent());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // Only these three text roles get a disabled colour; every other role keeps the one value set
    // for all groups.
    for (const QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText }) {
        palette.setColor(QPalette::Disabled, role, disabledText);
    }
    return palette;
}

QFont systemFont(double size, QFont::Weight weight)
{
    return fontOf(QFontDatabase::GeneralFont, size, weight);
}

QFont monospacedFont(double size, QFont::Weight weight)
{
    return fontOf(QFontDatabase::FixedFont, size, weight);
}

QFont bodyFont()
{
    return systemFont(bodySize);
}

QFont captionFont()
{
    return systemFont(captionSize);
}

void styleLabel(QLabel* label, const QFont& font, const QColor& color)
{
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    // Both text roles are set, so the colour shows whichever role the label's style paints with.
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}

QLabel* bodyLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    styleLabel(label, bodyFont(), primaryLabel());
    return label;
}

QLabel* hintLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // The Minimum vertical policy lets the wrapped hint grow to as many lines as it needs but not
    // shrink below its hint.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    styleLabel(label, captionFont(), secondaryLabel());
    return label;
}

QWidget* trailingControlRow(const QString& title, const QString& hint, QWidget* control, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(bodyLabel(title, row));
    text->addWidget(hintLabel(hint, row));
    // Stretch 1 gives the text all the spare width and keeps the control at its own size against
    // the trailing edge.
    layout->addLayout(text, 1);
    layout->addSpacing(12);
    control->setParent(row);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

QPushButton* pushButton(const QString& text, QWidget* parent, bool destructive)
{
    auto* button = new QPushButton(text, parent);
    button->setFont(bodyFont());
    // destructive switches only the text colour; the border, the background and the pressed look
    // are shared.
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: #ffffff;"
                       " border: 0.5px solid rgba(0, 0, 0, 0.2); border-bottom-color: rgba(0, 0, 0, 0.3);"
                       " border-radius: 5px; padding: 3px 12px;"
                       " outline: none; }"
                       "QPushButton:pressed { background: #e8e8e8; }"
                       "QPushButton:disabled { color: rgba(0, 0, 0, 0.3); background: #f6f6f6; }")
            .arg(destructive ? QStringLiteral("#ff3b30") : QStringLiteral("rgba(0, 0, 0, 0.85)")));
    FocusRingFrame::attach(button, 5, accent());
    return button;
}

QWidget* labelledControl(const QString& label, const QString& hint, QWidget* control, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(bodyLabel(label, block));
    layout->addWidget(hintLabel(hint, block));
    // The control is reparented into the block, under the label and the hint, with 8 px between
    // each.
    control->setParent(block);
    layout->addWidget(control);
    return block;
}

} // namespace pindory::SettingsStyle
