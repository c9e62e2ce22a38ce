#pragma once

#include "Clock.h"
#include "Note.h"
#include "NoteDeleteToast.h"
#include "NotePanel.h"
#include "Workspace.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <memory>
#include <optional>

#include <QMenu>

namespace pindory {

class AppSettings;
class NoteChromeView;
class NoteEditorSession;
class NoteOpening;
class NoteStore;
class ScreenCatalog;

// Owns the window of one open note: builds and configures its panel, hosts the
// chrome over an editor session, answers the window's keys and right-click
// menu, writes the window's frame back 0.08 s after the last move or resize,
// deletes the note with a 10-second undo, and writes pending edits when the
// window stops being active or closes.
//
// The shell owns one controller per open note and drops it after
// windowWillClose() (with deleteLater: the signal comes from inside the close).
// Main thread only.
class NoteWindowController : public QObject, private NotePanel::CloseGuard {
    Q_OBJECT
public:
    static constexpr double frameSaveDelay = 0.08;

    // opener is held weakly. screens tells which display the window is on.
    NoteWindowController(const QUuid& noteID, std::shared_ptr<NoteStore> store, std::shared_ptr<AppSettings> settings,
        NoteOpening* opener, ScreenCatalog& screens, Clock& clock, Workspace& workspace, QObject* parent = nullptr);
    ~NoteWindowController() override;

    QUuid noteID() const { return m_noteID; }
    NotePanel* window() const;
    NoteEditorSession& session() const { return *m_session; }
    NoteChromeView* chrome() const { return m_chrome; }
    NoteDeleteToast& toast() { return m_toast; }
    // The note as it was before a delete, while undo is possible.
    const std::optional<Note>& pendingDeleted() const { return m_pendingDeleted; }

    // Shows the window in front as the active window and focuses the body.
    void reveal();
    // Closes the window without the should-close step (as at termination):
    // pending text edits and a waiting frame save are written.
    void close();

    // Fills a menu with the note's commands (the right-click menu).
    void populateMenu(QMenu* menu);
    // The right-click menu while it is open.
    QMenu* contextMenu() const { return m_contextMenu; }

Q_SIGNALS:
    // The window is closing, by either road.
    void windowWillClose(const QUuid& noteID);

private:
    // Keys and right-clicks aimed at this window, handed over by the event
    // router before the widgets see them; true when taken.
    bool routeEvent(QObject* watched, QEvent* event);
    void configure();
    void installAllNotesAccessory();
    // True when the key was taken (consumed), false to pass it on.
    bool handleKey(QKeyEvent* event);
    // Pops the note's menu at the pointer; false (the click passes) without content.
    bool handleRightClick(const QPointF& globalPosition);
    void nextColor();
    void deleteNote();
    void undoDelete();
    void persistFrame();
    void persistFrameSoon();
    // The close control's question: writes what waits and lets the window close.
    bool shouldClose() override;
    void windowWillCloseStep();
    void stopRoutingEvents();
    // The note as the store now holds it, changed by this window or elsewhere.
    void followStore();
    // The close button's road, for the chrome and the session; nothing once closed.
    void requestClose();
    bool isOwnWidget(QObject* object) const;

    void chooseColor(const QString& rawName);
    void togglePin();
    void markComplete();
    void openAllNotes();
    void openSettings();

    QUuid m_noteID;
    std::shared_ptr<NoteStore> m_store;
    std::shared_ptr<AppSettings> m_settings;
    QPointer<NoteOpening> m_opener;
    ScreenCatalog& m_screens;
    Clock& m_clock;
    std::unique_ptr<NoteEditorSession> m_session;
    NoteDeleteToast m_toast;
    bool m_routesEvents = false;
    std::unique_ptr<DelayedTask> m_frameTask;
    std::optional<Note> m_pendingDeleted;
    // Whether the note was archived when last seen in the store.
    bool m_seenArchived = false;
    // The note was deleted elsewhere: the window waits hidden for it to come
    // back until this runs out.
    std::unique_ptr<DelayedTask> m_goneTask;
    bool m_closed = false;
    std::unique_ptr<NotePanel> m_panel;
    NoteChromeView* m_chrome = nullptr;
    QPointer<QMenu> m_contextMenu;
};

} // namespace pindory
