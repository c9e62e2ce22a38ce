#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class QAbstractButton;

namespace pindory {

// The small toast at the bottom of the All Notes window after a delete: "Note
// deleted" and an amber "Undo" button (also Ctrl+Z), with an amber countdown
// bar along its bottom that empties from right to left over the 10-second undo
// period (at once with reduce motion). Its shadow is drawn by a sibling just
// beneath it that lets clicks through.
class LibraryUndoToast : public QWidget {
    Q_OBJECT
public:
    static constexpr int shadowMargin = 34;
    static constexpr double periodSeconds = 10;
    static constexpr double cornerRadius = 12;

    explicit LibraryUndoToast(bool reduceMotion, QWidget* parent = nullptr);
    ~LibraryUndoToast() override;

    QAbstractButton* undoButton() const { return m_undo; }
    // The visible share of the countdown bar, 1 to 0.
    double drain() const { return m_drain; }
    // Fills the bar again and starts it emptying.
    void restartCountdown();

Q_SIGNALS:
    // "Undo" was pressed, or Ctrl+Z.
    void undoRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Ctrl+Z aimed at the toast's window, handed over by the event router.
    bool routeEvent(QObject* watched, QEvent* event);
    class Shadow;
    void placeShadow();

    QPointer<QWidget> m_shadow;
    bool m_reduceMotion = false;
    double m_drain = 1;
    QAbstractButton* m_undo = nullptr;
    QVariantAnimation m_drainAnimation;
};

} // namespace pindory
