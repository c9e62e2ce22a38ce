#pragma once

#include "Rect.h"

#include <QWidget>

#include <optional>

namespace pindory {

class DeckContentView;

// The window of one deck: borderless, transparent, never taking keyboard focus
// or activating the application, on every workspace, out of the taskbar, at
// window level 25 (WindowLevels::deck). Its only child is its content view,
// which fills it. Closing it neither deletes nor quits.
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
    DeckContentView* m_content;
    CollectionBehavior m_behavior = CollectionBehavior::fullScreen;
    std::optional<Rect> m_frame;
};

} // namespace pindory
