#pragma once

#include <QWidget>

namespace pindory {

// The About pane's mark: three small note papers (blue, green, yellow, back
// to front), each tilted and shifted a little, with soft shadows. Decoration
// only; it is hidden from accessibility.
class AboutPaperMark : public QWidget {
    Q_OBJECT
public:
    static constexpr int markSize = 48;

    explicit AboutPaperMark(QWidget* parent = nullptr);

    QSize sizeHint() const override { return { markSize, markSize }; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pindory
