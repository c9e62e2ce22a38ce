#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace pindory {

// The content of the delete toast: "Note deleted" and an "Undo" button (also
// Ctrl+Z) on a translucent rounded background.
class DeleteToastView : public QWidget {
public:
    explicit DeleteToastView(std::function<void()> onUndo, QWidget* parent = nullptr);

    QPushButton* undoButton() const { return m_undo; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> m_onUndo;
    QPushButton* m_undo = nullptr;
};

} // namespace pindory
