#pragma once

#include <QStringList>
#include <QWidget>

namespace pindory {

// A segmented control: a row of equal segments in a rounded track, the chosen
// one raised on a white face. It shows the index it is given (or none, -1)
// and reports the segment the user picks (click, or the arrow keys).
class SettingsSegmentedPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int pickerHeight = 24;

    // label names the control for accessibility; it is not shown.
    SettingsSegmentedPicker(const QString& label, const QStringList& segments, QWidget* parent = nullptr);

    QStringList segments() const { return m_segments; }
    int currentIndex() const { return m_current; }
    // Shows a segment as chosen (-1 or an index out of range: none), without activated().
    void setCurrentIndex(int index);
    // A segment's rectangle in this widget.
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user picked this segment (also when it was already chosen).
    void activated(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int segmentWidth() const;
    void choose(int index);

    QStringList m_segments;
    int m_current = -1;
};

} // namespace pindory
