#pragma once

#include <QAbstractButton>
#include <QColor>

namespace pindory {

// A button showing one symbol centred in a fixed frame, optionally on a
// rounded background with a 1-point border inside it. Dims while pressed.
class LibrarySymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    LibrarySymbolButton(const QSize& frame, double pointSize, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    QColor symbolColor() const { return m_color; }
    void setSymbol(const QString& symbol, const QColor& color);
    // Background and border; invalid colours draw nothing.
    void setBackground(const QColor& fill, const QColor& border, double cornerRadius);
    // The focus ring drawn inside the frame; the library's light ink unless set.
    void setFocusRingColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_pointSize;
    QString m_symbol;
    QColor m_color;
    QColor m_fill;
    QColor m_border;
    double m_cornerRadius = 0;
    QColor m_focusRing;
};

} // namespace pindory
