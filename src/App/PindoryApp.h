#pragma once

#include "Clock.h"
#include "NoteOpening.h"
#include "Rect.h"
#include "Screen.h"
#include "StatusItem.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace pindory {

class AllNotesWindowController;
class AppSettings;
class DeckController;
class DisplayCatalog;
class FullScreenMonitor;
class GlobalShortcutService;
class HotKeyCenter;
class LoginItemService;
class NoteStore;
class NoteWindowController;
class PointerMonitor;
class ScreenCatalog;
class SettingsWindowController;
class StatusItemController;
class StoreOpener;
class Workspace;

// The application shell: opens the note store and the preferences, makes sure
// a first note exists, puts up the status item, starts the workspace (one edge
// deck per display, the global hot keys, the pinned notes), keeps the decks in
// step with the displays, opens and places note windows (at most one per
// note), creates notes, shows All Notes and the settings, and tears the hot
// keys, decks and note windows down at termination. Main thread only.
class PindoryApp : public NoteOpening {
    Q_OBJECT
public:
    // What the shell stands on; tests pass fakes.
    struct Services {
        // Opens the note store (its open() throws when it cannot).
        StoreOpener* stores = nullptr;
        LoginItemService* loginItems = nullptr;
        ScreenCatalog* screens = nullptr;
        GlobalShortcutService* shortcuts = nullptr;
        Clock* clock = nullptr;
        Workspace* workspace = nullptr;
        // Pointer motion and full-screen windows for the decks; either may be null.
        PointerMonitor* pointer = nullptr;
        FullScreenMonitor* fullScreens = nullptr;
        // The panel's item; the desktop's own when none is given. It also
        // tells whether a panel is running.
        std::unique_ptr<StatusItem> statusItem;
    };

    // The desktop's services: the store with its libsecret-held key, the real
    // screens, X11 hot keys and the system clock.
    static Services systemServices();

    // Writes "Pindory: NoteStore failed to open: <reason>" to the system log:
    // the one report of a store (or its folder or lock) that cannot be used.
    // The reason says what happened and what to do (StartupFailure).
    static void reportOpenFailure(const QString& reason);

    explicit PindoryApp(Services services, QObject* parent = nullptr);
    ~PindoryApp() override;

    // The launch sequence; run once the event loop is running.
    void applicationDidFinishLaunching();
    // The termination sequence: hot keys, decks, note windows, the library's
    // drafts, then every change still waiting to be written.
    void applicationWillTerminate();

    // NoteOpening
    void openNote(const QUuid& id) override;
    void createAndOpenNote(const Screen& screen) override;
    void openAllNotes() override;
    void openArchive() override;
    void openSettings() override;
    // The one road by which the user ends the program: the "Quit Pindory" rows
    // of the status and pill menus, and Ctrl+Q in any window or menu. Writes
    // what waits to be written (the windows stay as they are) and, when
    // changes remain that neither the database nor the recovery file took,
    // asks whether to quit anyway; then asks the event loop to end
    // (exitRequested). Keep Running changes nothing.
    void requestQuit() override;

    // The display identifier of a screen ("%08X" of its number, else "0").
    static QString displayID(const Screen& screen);
    // The first screen containing the pointer (left and top edges inside,
    // right and bottom edges outside), else the main screen, else the first;
    // none without screens.
    std::optional<Screen> screenContainingPointer() const;

    // State, for the shell's own tests and tools.
    std::shared_ptr<NoteStore> store() const { return m_store; }
    std::shared_ptr<AppSettings> settings() const { return m_settings; }
    DisplayCatalog* displayCatalog() const { return m_displayCatalog.get(); }
    QList<DeckController*> decks() const;
    HotKeyCenter* hotKeys() const { return m_hotKeys.get(); }
    StatusItemController* statusItem() const { return m_statusItem.get(); }
    // The registered note windows, in the order they were opened.
    QList<NoteWindowController*> noteWindows() const;
    NoteWindowController* noteWindow(const QUuid& id) const;
    AllNotesWindowController* allNotesWindow() const { return m_allNotesWindow.get(); }
    SettingsWindowController* settingsWindow() const { return m_settingsWindow.get(); }
    bool workspaceStarted() const { return m_workspaceStarted; }

Q_SIGNALS:
    // The launch is done and the workspace is up (not after a store that
    // failed to open): the moment for the first-launch notice.
    void launchFinished();
    // The event loop should end with this exit status; termination follows.
    void exitRequested(int exitCode);

private:
    struct RegistryEntry {
        QUuid id;
        NoteWindowController* controller;
    };

    void seedEmptyLibraryIfNeeded();
    bool routeApplicationKey(QObject* watched, QEvent* event);
    static void closeOpenMenus();
    void startWorkspace();
    void rebuildDecks();
    void displaysChanged();
    void reopenPinnedNotes();
    void bringBackStrandedNotes();
    void noteWindowWillClose(NoteWindowController* controller);
    void newNoteUnderPointer();
    // Made on first use and kept for the run.
    AllNotesWindowController* ensureAllNotesWindow();
    void terminate(int exitCode);
    // "Some changes could not be saved: ...": true for Quit, false for Keep Running.
    static bool askQuitAnyway();

    std::optional<Screen> screenFor(const QString& noteDisplayID) const;
    QList<Rect> occupiedFrames(const Screen& screen, const std::optional<QUuid>& excluding) const;

    Services m_services;
    std::shared_ptr<NoteStore> m_store;
    std::shared_ptr<AppSettings> m_settings;
    std::unique_ptr<DisplayCatalog> m_displayCatalog;
    // One per display, in the displays' order; the shell is their parent.
    std::vector<DeckController*> m_decks;
    std::unique_ptr<HotKeyCenter> m_hotKeys;
    QList<RegistryEntry> m_noteWindows;
    std::unique_ptr<StatusItemController> m_statusItem;
    std::unique_ptr<SettingsWindowController> m_settingsWindow;
    std::unique_ptr<AllNotesWindowController> m_allNotesWindow;
    bool m_workspaceStarted = false;
};

} // namespace pindory
