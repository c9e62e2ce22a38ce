#pragma once

#include "Rect.h"

#include <QRect>
#include <QWidget>

class QAbstractButton;

namespace pindory {

// The window of an open note: a frameless-looking floating panel (level 26, on
// every workspace, no taskbar entry) that can take keyboard focus, painted in
// its fill colour (NoteWindowFill) with rounded corners. Its content view
// covers the whole window; over it lies a title-bar strip titlebarHeight high
// holding the close control and, to its right, the left title-bar accessories;
// dragging the strip anywhere else moves the window, as a title bar does.
// Thin grips along the edges resize it.
//
// Closing mirrors a desktop window's two roads: performClose() (the close
// control, a close request from the window manager) asks the close guard
// first; a plain close() does not. Both emit willClose() when the window goes.
class NotePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int titlebarHeight = 28;
    static constexpr int minimumWidth = 240;
    static constexpr int minimumHeight = 220;
    static constexpr double cornerRadius = 10;

    // Asked before the window closes by the user's road; false keeps it open.
    class CloseGuard {
    public:
        virtual ~CloseGuard() = default;
        virtual bool shouldClose() = 0;
    };

    explicit NotePanel(const Rect& frame, QWidget* parent = nullptr);
    ~NotePanel() override;

    // Takes ownership; the view fills the window under the title-bar strip's controls.
    void setContentView(QWidget* view);
    QWidget* contentView() const { return m_content; }
    // Takes ownership; placed after the close control and earlier accessories.
    void addLeftTitlebarAccessory(QWidget* accessory);
    QAbstractButton* closeButton() const { return m_closeButton; }
    // The strip's drag surface, under the close control and the accessories.
    QWidget* titleBand() const { return m_titleBand; }

    // The window's frame in application coordinates.
    Rect frame() const;
    void setFrame(const Rect& frame);

    // Not owned; it outlives the panel. Without one the window always closes.
    void setCloseGuard(CloseGuard* guard) { m_closeGuard = guard; }
    // Closes as the close control does: asks the close guard, then closes.
    void performClose();

Q_SIGNALS:
    // The shown window moved or changed size (not sent while it is hidden).
    void moved();
    void resized();
    // The window stopped being the active window.
    void resignedKey();
    // The window is closing, by either road.
    void willClose();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutChildren();

    QWidget* m_content = nullptr;
    QWidget* m_titleBand = nullptr;
    QAbstractButton* m_closeButton = nullptr;
    QList<QWidget*> m_accessories;
    QList<QWidget*> m_grips;
    CloseGuard* m_closeGuard = nullptr;
    bool m_performingClose = false;
    QRect m_reportedGeometry;
};

} // namespace pindory
