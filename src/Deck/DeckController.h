#pragma once

#include "Clock.h"
#include "DeckInputHandling.h"
#include "Screen.h"
#include "Workspace.h"

#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <memory>

namespace pindory {

class AppSettings;
class ChangeCoalescer;
class DeckModel;
class DeckPanel;
class DeckRootView;
class FullScreenMonitor;
class NoteOpening;
class NoteStore;
class PointerMonitor;
class ScreenCatalog;

// One edge deck: owns the deck's panel and model, fans the deck out on hover
// (or on a click of the pill, by preference) revealing a card every 0.045 s,
// collapses it 0.09 s after the pointer leaves unless something holds it open,
// pages through the active notes eight at a time, opens and creates notes
// through the shell, and follows the note list and the deck preferences.
//
// The shell makes one controller per screen, calls show(), and tearDown()
// before dropping it. Main thread only.
class DeckController : public DeckInputHandling {
    Q_OBJECT
public:
    static constexpr int windowSize = 8;
    static constexpr double collapseDelay = 0.09;
    static constexpr double revealInterval = 0.045;
    static constexpr double scrollStep = 46;

    // opener is held weakly; screens tells which screen a window is on.
    // pointer and fullScreens are where the panel learns of pointer motion and
    // of full-screen windows; either may be null (the panel then goes by its
    // own enter and leave events, and leaves the stacking to the window manager).
    DeckController(const Screen& screen, std::shared_ptr<NoteStore> store, std::shared_ptr<AppSettings> settings,
        NoteOpening* opener, ScreenCatalog& screens, Clock& clock, Workspace& workspace, PointerMonitor* pointer,
        FullScreenMonitor* fullScreens, QObject* parent = nullptr);
    ~DeckController() override;

    // Refreshes, sets the panel's workspace behaviour, level and frame, shows
    // it without activating anything, and fans the deck when it is kept open.
    void show();
    // Ends the deck: no more fanning, observing or reacting; the panel goes.
    void tearDown();
    bool isTornDown() const { return m_tornDown; }

    const Screen& screen() const { return m_screen; }
    DeckModel& model() const { return *m_model; }
    DeckPanel* panel() const { return m_panel.get(); }
    DeckRootView* rootView() const { return m_rootView; }
    int windowStart() const { return m_windowStart; }
    double scrollAccumulator() const { return m_scrollAccumulator; }
    bool isMenuOpen() const { return m_menuOpen; }
    const QSet<QUuid>& openedNoteIDs() const { return m_openedNoteIDs; }
    // The pill menu while it is open.
    QMenu* pillMenu() const { return m_pillMenu; }
    // A new pill menu (not shown).
    QMenu* makePillMenu(QWidget* parent);

    // DeckInputHandling
    bool acceptsHit(const QPointF& panelPoint) override;
    QList<Rect> hittableRects() override;
    void pointerEntered() override;
    void pointerExited() override;
    bool followsPointer() const override;
    bool handleMouseDown(const QPointF& panelPoint) override;
    void handleScroll(double scrollingDeltaY) override;
    void showPillMenu(const QPoint& globalPosition) override;

Q_SIGNALS:
    // The pill menu's Quit Pindory: the shell's quit request, as the tray's.
    void quitRequested();

private:
    // Every window closing and every menu opening and closing of the
    // application, handed over by the event router; never consumes.
    bool routeEvent(QObject* watched, QEvent* event);
    void installHosting();
    void installNotifications();
    void scheduleObservation();
    void refreshFromStore();
    void applyPanelFrame();
    void applyPanelBehaviour();

    void fan();
    void collapse();
    void animateRevealedCount(int target);
    void staggerStep(int target);
    int staggerTarget() const;
    int lastWindowStart() const;
    void revealMore();
    void selectNote(const QUuid& id);
    void createNote();
    void pillClicked();
    void handleModelChange();
    bool holdsOpen() const;
    void collapseUnlessHeld();
    bool holdsUnpinnedNoteOnThisScreen() const;
    bool hasTitledWindowOnThisScreen() const;
    void windowWillClose(QWidget* window);
    void menuDidBeginTracking();
    void menuDidEndTracking();
    void accessibilityChanged();

    void menuNewNote();
    void menuAllNotes();
    void menuArchive();
    void menuSettings();
    void menuEdgeLeft();
    void menuEdgeRight();
    void menuToggleFullscreen();
    void menuQuit();

    std::shared_ptr<NoteStore> m_store;
    std::shared_ptr<AppSettings> m_settings;
    QPointer<NoteOpening> m_opener;
    Screen m_screen;
    ScreenCatalog& m_screens;
    Clock& m_clock;
    Workspace& m_workspace;
    std::unique_ptr<DeckPanel> m_panel;
    std::unique_ptr<DeckModel> m_model;
    DeckRootView* m_rootView = nullptr;
    int m_windowStart = 0;
    double m_scrollAccumulator = 0;
    bool m_pointerInside = false;
    bool m_menuOpen = false;
    QSet<QUuid> m_openedNoteIDs;
    std::unique_ptr<DelayedTask> m_staggerTask;
    std::unique_ptr<DelayedTask> m_collapseTask;
    bool m_tornDown = false;
    ChangeCoalescer* m_observation = nullptr;
    QSet<QObject*> m_openMenus;
    QPointer<QMenu> m_pillMenu;
};

} // namespace pindory
