#pragma once

#include <QAbstractButton>
#include <QColor>

namespace pindory {

// A text button drawn on a tinted rounded rectangle: the label in `text`
// colour on `background`, with the given padding and corner radius. Sized to
// its label. Dims while pressed.
class LibraryGhostButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QColor text;
        QColor background;
        QFont font;
        double horizontalPadding = 10;
        double verticalPadding = 6;
        double cornerRadius = 8;
        // The focus ring drawn inside the bounds; invalid: the library's light ink.
        QColor focusRing = QColor();
    };

    LibraryGhostButton(const QString& text, const Look& look, QWidget* parent = nullptr);

    const Look& look() const { return m_look; }
    void setLook(const Look& look);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};

} // namespace pindory
