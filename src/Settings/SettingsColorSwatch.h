#pragma once

#include "SettingsEnums.h"

#include <QAbstractButton>

namespace pindory {

// A button of the default-colour row: for the cycle a white capsule with
// three small paper dots and "Cycle", for a paper colour a circle of that
// paper. Checked means selected (an accent border on the capsule, a white and
// an accent ring around the circle). A click does not change the check state
// itself; the owner shows the selection.
class SettingsColorSwatch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double swatchHeight = 22;

    explicit SettingsColorSwatch(DefaultNoteColor value, QWidget* parent = nullptr);

    DefaultNoteColor value() const { return m_value; }
    // "Cycle", or the colour's name with a capital first letter ("Grey").
    static QString label(DefaultNoteColor value);
    // The capsule or circle, in this widget.
    QRectF swatchRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override { }

private:
    void paintCycle(QPainter& painter) const;
    void paintPaper(QPainter& painter) const;

    DefaultNoteColor m_value;
};

} // namespace pindory
