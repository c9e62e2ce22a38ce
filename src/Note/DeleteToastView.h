#pragma once

#include <QWidget>

class QPushButton;

namespace pindory {

// The content of the delete toast: "Note deleted" and an "Undo" button (also
// Ctrl+Z) on a translucent rounded background.
class DeleteToastView : public QWidget {
    Q_OBJECT
public:
    explicit DeleteToastView(QWidget* parent = nullptr);

    QPushButton* undoButton() const { return m_undo; }

Q_SIGNALS:
    // "Undo" was pressed, or Ctrl+Z.
    void undoRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* m_undo = nullptr;
};

} // namespace pindory
