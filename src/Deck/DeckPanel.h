#pragma once

#include "FloatingWindow.h"
#include "Rect.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace pindory {

class DeckContentView;
class FullScreenMonitor;

// The window of one deck: borderless, transparent, never taking keyboard focus
// or activating the application, on every workspace, out of the taskbar, at
// window level 25 (WindowLevels::deck). Its only child is its content view,
// which fills it. Closing it neither deletes nor quits.
//
// While a full-screen window of another program covers any of the panel, the
// collection behaviour decides: the full-screen set keeps the panel above that
// window, the ordinary set lets the window cover it. It learns of full-screen
// windows from the FullScreenMonitor it is given (without one it leaves the
// stacking to the window manager).
class DeckPanel : public QWidget {
    Q_OBJECT
public:
    // Which workspaces the panel shows on. Both sets put it on every
    // workspace; the full-screen set also lets it show over full-screen
    // windows. The values are the flag sets' numeric forms.
    enum class CollectionBehavior { ordinary = 81, fullScreen = 337 };

    explicit DeckPanel(QWidget* parent = nullptr);
    ~DeckPanel() override;

    DeckContentView* deckContent() const { return m_content; }

    // The set for the "show over full-screen windows" preference.
    static CollectionBehavior collectionBehavior(bool overFullscreen);
    CollectionBehavior collectionBehavior() const { return m_behavior; }
    void setCollectionBehavior(CollectionBehavior behavior);

    void setFullScreenMonitor(FullScreenMonitor* monitor);
    // How the panel stands to full-screen windows now.
    FloatingWindow::FullScreenStacking fullScreenStacking() const { return m_stacking; }

    int level() const;
    void setLevel(int level);

    // The panel's frame in application coordinates (as last set, else the
    // window's geometry converted).
    Rect frame() const;
    // Moves and sizes the panel and redraws it.
    void setFrame(const Rect& frame);

    // Shows the panel above our lower-level windows without activating the
    // application or taking focus.
    void orderFrontRegardless();
    // Hides the panel.
    void orderOut();

    // Whether the window can take keyboard focus, and whether showing it can
    // activate it: both read from the window's flags, which the constructor
    // sets so that a deck does neither.
    bool canBecomeKey() const;
    bool canBecomeMain() const;

private:
    // Sets the stacking for the full-screen windows over the panel now; an
    // unchanged stacking is set again only when it is "above" (the window
    // manager may have raised a full-screen window since) or when forced.
    void updateFullScreenStacking(bool force = false);

    DeckContentView* m_content;
    CollectionBehavior m_behavior = CollectionBehavior::fullScreen;
    std::optional<Rect> m_frame;
    QPointer<FullScreenMonitor> m_fullScreenMonitor;
    QMetaObject::Connection m_fullScreenConnection;
    FloatingWindow::FullScreenStacking m_stacking = FloatingWindow::FullScreenStacking::ordinary;
};

} // namespace pindory
