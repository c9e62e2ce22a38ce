#pragma once

#include <QWidget>

namespace pindory {

// Carries a deck's drawn views inside its panel's content view. The root view
// given to it becomes its child and always fills it. Scrolling and right
// clicks over it are left to its parent (the DeckContentView), so they reach
// the deck's controller; left clicks stay with the views (buttons, the pill).
class DeckHostingView : public QWidget {
    Q_OBJECT
public:
    explicit DeckHostingView(QWidget* rootView, QWidget* parent = nullptr);
    ~DeckHostingView() override;

    QWidget* rootView() const { return m_rootView; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* m_rootView;
};

} // namespace pindory
