#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QLabel;
class QPushButton;
class QWidget;

namespace pindory {

// The look shared by the settings window and its panes: the window is always
// drawn light, whatever the desktop's theme, with label colours and text
// styles of one family.
namespace SettingsStyle {

// The window background of the light appearance.
QColor windowBackground();
// Text colours of the light appearance: primary and secondary label colours.
QColor primaryLabel();
QColor secondaryLabel();
// Black-ish primary colour at an opacity (fills and strokes that follow the text colour).
QColor primary(double opacity);
// The desktop's accent colour.
QColor accent();
// A light palette for the whole window.
QPalette lightPalette();

// The system font at a size in points (one point is one device-independent
// pixel); fractional sizes are kept.
QFont systemFont(double size, QFont::Weight weight = QFont::Normal);
// The monospaced system font at a size.
QFont monospacedFont(double size, QFont::Weight weight = QFont::Normal);
// Body text (labels, titles) and caption text (hints).
QFont bodyFont();
QFont captionFont();

// A label in the body style.
QLabel* bodyLabel(const QString& text, QWidget* parent);
// A hint in the caption style and the secondary colour that wraps over as many
// lines as it needs.
QLabel* hintLabel(const QString& text, QWidget* parent);
// A block of the form: a label, a hint under it and a control, 8 points
// apart, the control taking the block's width (up to its own maximum, from
// the leading edge). The block takes ownership of the control.
QWidget* labelledControl(const QString& label, const QString& hint, QWidget* control, QWidget* parent);
// A row of the form: a title with a caption hint under it, 2 points apart,
// and a control at the trailing end, at least 44 points away (16, a flexible
// space of at least 12, 16). The row takes ownership of the control.
QWidget* trailingControlRow(const QString& title, const QString& hint, QWidget* control, QWidget* parent);
// A standard push button in the light style; a destructive one has red text.
QPushButton* pushButton(const QString& text, QWidget* parent, bool destructive = false);
// Sets a label's font and text colour.
void styleLabel(QLabel* label, const QFont& font, const QColor& color);

} // namespace SettingsStyle

} // namespace pindory
