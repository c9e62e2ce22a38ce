#pragma once

#include "Clock.h"
#include "LibraryFilter.h"
#include "NoteOpening.h"
#include "Workspace.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <memory>

class QKeyEvent;
class QWidget;

namespace pindory {

class AppSettings;
class LibraryModel;
class LibraryRootView;
class NoteStore;
class ScreenCatalog;

// Owns the "All Notes" window: a titled, resizable, dark window at the utility
// level that shows the library over its model. It shows the window on request
// with a sensible selection, writes the editor's drafts when the window closes
// or stops being active, and answers three keys typed in this window only:
// Ctrl+Delete deletes the selected note when it is listed or in the editor,
// Escape closes the editor overlay, Return or Enter opens the selected note in
// its own window. One window serves the whole run: closing it only hides it.
class AllNotesWindowController : public QObject {
    Q_OBJECT
public:
    static constexpr int initialWidth = 1000;
    static constexpr int initialHeight = 680;
    static constexpr int minimumWidth = 840;
    static constexpr int minimumHeight = 640;

    AllNotesWindowController(std::shared_ptr<NoteStore> store, std::shared_ptr<AppSettings> settings,
        NoteOpening* opener, ScreenCatalog& screens, Clock& clock, Workspace& workspace, QObject* parent = nullptr);
    ~AllNotesWindowController() override;

    // Makes sure something is selected when anything is listed, then brings
    // the window to the front and activates it.
    void reveal();
    // Sets the model's filter, repairs the selection, then shows the window.
    void reveal(LibraryFilter filter);

    LibraryModel& model() const { return *m_model; }
    QWidget* window() const;
    LibraryRootView* rootView() const { return m_root; }

private:
    class Window;
    // Keys aimed at the window, handed over by the event router; true when taken.
    bool routeEvent(QObject* watched, QEvent* event);
    // The window's close button: closes the editor, writes the drafts, hides.
    void windowShouldClose();
    void windowDidResignKey();
    // True when the key was one of the window's commands and is consumed.
    bool handleKey(const QKeyEvent* event);
    bool firstResponderIsTextInput() const;
    // Whether the current filters and search list the note.
    bool isListed(const QUuid& id) const;
    // Whether the editor overlay shows the note.
    bool editorShows(const QUuid& id) const;
    bool firstResponderIsButton() const;
    bool isOwnWidget(QObject* object) const;
    void showAndActivate();

    std::unique_ptr<LibraryModel> m_model;
    std::unique_ptr<Window> m_window;
    LibraryRootView* m_root = nullptr;
};

} // namespace pindory
