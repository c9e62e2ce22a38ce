#include "PindoryApp.h"

#include "AllNotesWindowController.h"
#include "AppSettings.h"
#include "DeckController.h"
#include "DesktopWorkspace.h"
#include "DisplayCatalog.h"
#include "EventRouter.h"
#include "FullScreenMonitor.h"
#include "GlobalShortcutChoice.h"
#include "GlobalShortcutService.h"
#include "HotKeyCenter.h"
#include "LibraryModel.h"
#include "LoginItemService.h"
#include "NoteDisplayID.h"
#include "NoteEditorSession.h"
#include "NotePanel.h"
#include "NotePlacement.h"
#include "NoteStore.h"
#include "NoteWindowController.h"
#include "PindoryDatabase.h"
#include "PointerMonitor.h"
#include "QtScreenCatalog.h"
#include "ScreenCatalog.h"
#include "SettingsWindowController.h"
#include "StartupFailure.h"
#include "StatusItemController.h"
#include "StoreOpener.h"
#include "SystemLog.h"
#include "Workspace.h"
#include "X11FullScreenMonitor.h"
#include "X11PointerMonitor.h"
#include "XdgAutostartService.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <exception>

namespace pindory {

PindoryApp::Services PindoryApp::systemServices()
{
    Services services;
    services.stores = &StoreOpener::system();
    services.loginItems = &XdgAutostartService::system();
    services.screens = new QtScreenCatalog(qApp);
    services.shortcuts = &GlobalShortcutChoice::system();
    services.clock = &Clock::system();
    services.workspace = &DesktopWorkspace::system();
    services.pointer = X11PointerMonitor::system();
    services.fullScreens = X11FullScreenMonitor::system();
    return services;
}

void PindoryApp::reportOpenFailure(const QString& reason)
{
    SystemLog::write(QStringLiteral("Pindory: NoteStore failed to open: ") + reason);
}

PindoryApp::PindoryApp(Services services, QObject* parent)
    : NoteOpening(parent)
    , m_services(std::move(services))
{
}

PindoryApp::~PindoryApp()
{
    // The decks and note windows stop before the store and preferences they
    // use go; the decks' parent deletes them.
    for (DeckController* deck : m_decks) {
        deck->tearDown();
    }
    m_decks.clear();
    m_hotKeys.reset();
    // Registered windows and closed ones still waiting for their deletion.
    m_noteWindows.clear();
    qDeleteAll(findChildren<NoteWindowController*>(Qt::FindDirectChildrenOnly));
    m_statusItem.reset();
    m_allNotesWindow.reset();
    m_settingsWindow.reset();
}

// Launch

void PindoryApp::applicationDidFinishLaunching()
{
    // Closing the last window never quits: the application lives in the tray.
    QApplication::setQuitOnLastWindowClosed(false);
    try {
        m_store = m_services.stores->open();
    } catch (const std::exception& error) {
        reportOpenFailure(StartupFailure::describe(error));
        terminate(1);
        return;
    } catch (...) {
        reportOpenFailure(StartupFailure::describeUnknown());
        terminate(1);
        return;
    }
    m_settings = std::make_shared<AppSettings>(m_store, *m_services.loginItems);
    seedEmptyLibraryIfNeeded();

    // Ctrl+, and Ctrl+Q work from every window of the application and from
    // every open menu, ahead of the windows' own keys.
    EventRouter::shared().add(this, nullptr, EventRouter::applicationPriority,
        [this](QObject* watched, QEvent* event) { return routeApplicationKey(watched, event); });

    // Note windows report their closing to the registry as they are made
    // (openNote); other windows closing concern it not.
    startWorkspace();

    // The status item comes once the decks are on screen: its icons, its
    // menu and its bus registration are not what a launch waits to see.
    m_statusItem
        = std::make_unique<StatusItemController>(m_settings, *m_services.clock, std::move(m_services.statusItem));
    connect(m_statusItem.get(), &StatusItemController::newNoteRequested, this, &PindoryApp::newNoteUnderPointer);
    connect(m_statusItem.get(), &StatusItemController::allNotesRequested, this, &PindoryApp::openAllNotes);
    connect(m_statusItem.get(), &StatusItemController::settingsRequested, this, &PindoryApp::openSettings);
    // Quitting asks the application itself, whatever window is open.
    connect(m_statusItem.get(), &StatusItemController::quitRequested, this, &PindoryApp::requestQuit);
    Q_EMIT launchFinished();
}

bool PindoryApp::routeApplicationKey(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
        return false;
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    const Qt::KeyboardModifiers held
        = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held != Qt::ControlModifier) {
        return false;
    }
    void (PindoryApp::*command)() = nullptr;
    switch (key->key()) {
    case Qt::Key_Comma:
        command = &PindoryApp::openSettings;
        break;
    case Qt::Key_Q:
        command = &PindoryApp::requestQuit;
        break;
    default:
        return false;
    }
    // A held key asks once.
    if (key->isAutoRepeat()) {
        return true;
    }
    // Open menus close first, as they do when one of their rows is chosen.
    closeOpenMenus();
    (this->*command)();
    return true;
}

void PindoryApp::closeOpenMenus()
{
    QWidget* popup = QApplication::activePopupWidget();
    while (popup) {
        popup->close();
        QWidget* next = QApplication::activePopupWidget();
        if (next == popup) {
            return;
        }
        popup = next;
    }
}

void PindoryApp::seedEmptyLibraryIfNeeded()
{
    if (!m_store->activeNotes().isEmpty()) {
        return;
    }
    std::optional<Screen> screen = m_services.screens->mainScreen();
    if (!screen) {
        const QList<Screen> all = m_services.screens->screens();
        if (!all.isEmpty()) {
            screen = all.first();
        }
    }
    Rect frame { 0, 0, NotePlacement::newNoteWidth, NotePlacement::newNoteHeight };
    QString display = QStringLiteral("0");
    if (screen) {
        frame = NotePlacement::defaultFrame(QSizeF(NotePlacement::newNoteWidth, NotePlacement::newNoteHeight),
            screen->visibleFrame, m_settings->edge());
        display = displayID(*screen);
    }
    m_store->createNote(NoteColor::yellow, frame, display);
}

void PindoryApp::startWorkspace()
{
    if (m_workspaceStarted) {
        return;
    }
    m_workspaceStarted = true;

    m_displayCatalog = std::make_unique<DisplayCatalog>(*m_services.screens);
    connect(m_displayCatalog.get(), &DisplayCatalog::changed, this, &PindoryApp::displaysChanged);
    rebuildDecks();

    m_hotKeys = std::make_unique<HotKeyCenter>(*m_services.shortcuts);
    connect(m_hotKeys.get(), &HotKeyCenter::newNoteRequested, this, &PindoryApp::newNoteUnderPointer);
    connect(m_hotKeys.get(), &HotKeyCenter::allNotesRequested, this, &PindoryApp::openAllNotes);
    connect(m_hotKeys.get(), &HotKeyCenter::archiveRequested, this, &PindoryApp::openArchive);
    m_hotKeys->registerHotKeys();

    reopenPinnedNotes();
}

void PindoryApp::rebuildDecks()
{
    if (!m_displayCatalog) {
        return;
    }
    for (DeckController* deck : m_decks) {
        deck->tearDown();
    }
    std::vector<DeckController*> rebuilt;
    for (const Screen& screen : m_displayCatalog->screens()) {
        rebuilt.push_back(new DeckController(screen, m_store, m_settings, this, *m_services.screens, *m_services.clock,
            *m_services.workspace, m_services.pointer, m_services.fullScreens, this));
    }
    // The old decks may be in the middle of one of their own calls.
    for (DeckController* deck : m_decks) {
        deck->deleteLater();
    }
    m_decks = std::move(rebuilt);
    for (DeckController* deck : m_decks) {
        deck->show();
    }
}

void PindoryApp::displaysChanged()
{
    rebuildDecks();
    bringBackStrandedNotes();
}

void PindoryApp::bringBackStrandedNotes()
{
    const std::optional<Screen> main = m_services.screens->mainScreen();
    if (!main) {
        return;
    }
    QList<Rect> screenFrames;
    for (const Screen& screen : m_services.screens->screens()) {
        screenFrames.append(screen.frame);
    }
    // A window wholly on a screen stays; one that can no longer be grabbed
    // (its monitor went away) opens again on the main screen.
    const QList<RegistryEntry> entries = m_noteWindows;
    for (const RegistryEntry& entry : entries) {
        NotePanel* window = entry.controller->window();
        if (!window || NotePlacement::isGrabbable(window->frame(), screenFrames)) {
            continue;
        }
        // Cut into the main screen first, so that the rules of an opening
        // (lifted above the deck) see where it will stand: a later opening
        // then leaves it where it is stored.
        const Rect placed = NotePlacement::frameForOpening(NotePlacement::clamp(window->frame(), main->visibleFrame),
            main->visibleFrame, m_settings->edge(), occupiedFrames(*main, entry.id));
        window->setFrame(placed);
        // What the screen shows, in whole pixels.
        m_store->updateFrame(entry.id, window->frame(), displayID(*main));
    }
}

void PindoryApp::reopenPinnedNotes()
{
    // Read through a const list: the store's shared list is not copied.
    const QList<Note> active = m_store->activeNotes();
    for (const Note& note : active) {
        if (note.pinned) {
            openNote(note.id);
        }
    }
}

// Termination

void PindoryApp::applicationWillTerminate()
{
    if (m_hotKeys) {
        m_hotKeys->tearDown();
    }
    const std::vector<DeckController*> decks = std::move(m_decks);
    m_decks.clear();
    for (DeckController* deck : decks) {
        deck->tearDown();
        deck->deleteLater();
    }
    // Each close reports itself and leaves the registry while the walk goes on.
    const QList<RegistryEntry> entries = m_noteWindows;
    for (const RegistryEntry& entry : entries) {
        entry.controller->close();
    }
    for (const RegistryEntry& entry : std::as_const(m_noteWindows)) {
        entry.controller->deleteLater();
    }
    m_noteWindows.clear();
    // The library editor's drafts too, also those typed in the last 0.25 s.
    if (m_allNotesWindow) {
        m_allNotesWindow->model().flush();
    }
    // Everything is in the store now; what the database does not take within
    // 5 s is kept in the recovery file for the next start.
    if (m_store) {
        m_store->finishPendingWrites();
    }
}

void PindoryApp::requestQuit()
{
    if (m_store) {
        // What the windows hold goes to the store first; they stay open, so
        // that Keep Running keeps everything as it was.
        for (const RegistryEntry& entry : std::as_const(m_noteWindows)) {
            entry.controller->session().flush();
        }
        if (m_allNotesWindow) {
            m_allNotesWindow->model().flush();
        }
        m_store->finishPendingWrites();
        if (m_store->hasUnkeptChanges() && !askQuitAnyway()) {
            return;
        }
    }
    terminate(0);
}

bool PindoryApp::askQuitAnyway()
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Pindory"),
        QStringLiteral("Some changes could not be saved: the disk is full. Quit anyway?"), QMessageBox::NoButton);
    QPushButton* quit = box.addButton(QStringLiteral("Quit"), QMessageBox::DestructiveRole);
    QPushButton* keep = box.addButton(QStringLiteral("Keep Running"), QMessageBox::RejectRole);
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == quit;
}

void PindoryApp::terminate(int exitCode)
{
    Q_EMIT exitRequested(exitCode);
}

// Opening and creating notes

void PindoryApp::openNote(const QUuid& id)
{
    if (NoteWindowController* open = noteWindow(id)) {
        open->reveal();
        return;
    }
    if (!m_store) {
        return;
    }
    const std::optional<Note> note = m_store->note(id);
    if (!note) {
        return;
    }
    Rect placed = note->frame;
    QString display = note->displayID;
    if (const std::optional<Screen> screen = screenFor(note->displayID)) {
        placed = NotePlacement::frameForOpening(
            note->frame, screen->visibleFrame, m_settings->edge(), occupiedFrames(*screen, id));
        display = displayID(*screen);
        if (!(placed == note->frame)) {
            m_store->updateFrame(id, placed, display);
        }
    }

    auto* controller = new NoteWindowController(
        id, m_store, m_settings, this, *m_services.screens, *m_services.clock, *m_services.workspace, this);
    connect(controller, &NoteWindowController::windowWillClose, this,
        [this, controller] { noteWindowWillClose(controller); });
    m_noteWindows.append(RegistryEntry { id, controller });
    if (NotePanel* window = controller->window(); window && !(window->frame() == placed)) {
        window->setFrame(placed);
    }
    if (m_store->note(id)) {
        m_settings->rememberLastUsed(note->color, placed, display);
    }
    controller->reveal();
}

void PindoryApp::createAndOpenNote(const Screen& screen)
{
    if (!m_store) {
        return;
    }
    const QList<Note> notes = m_store->activeNotes();
    QList<NoteColor> active;
    active.reserve(notes.size());
    for (const Note& note : notes) {
        active.append(note.color);
    }
    // A fixed default colour always opens that paper; the cycle otherwise.
    const NoteColor color = DefaultNoteColors::noteColor(m_settings->defaultColor())
                                .value_or(NotePlacement::nextColor(m_settings->lastUsedColor(), active));
    const QString display = displayID(screen);
    const Rect frame = NotePlacement::frameForNewNote(m_settings->lastUsedFrame(), m_settings->lastUsedDisplayID(),
        display, screen.visibleFrame, m_settings->edge(), occupiedFrames(screen, std::nullopt));
    const Note note = m_store->createNote(color, frame, display);
    m_settings->rememberLastUsed(note.color, note.frame, note.displayID);
    openNote(note.id);
}

void PindoryApp::newNoteUnderPointer()
{
    if (const std::optional<Screen> screen = screenContainingPointer()) {
        createAndOpenNote(*screen);
    }
}

AllNotesWindowController* PindoryApp::ensureAllNotesWindow()
{
    if (!m_allNotesWindow && m_store) {
        m_allNotesWindow = std::make_unique<AllNotesWindowController>(
            m_store, m_settings, this, *m_services.screens, *m_services.clock, *m_services.workspace);
    }
    return m_allNotesWindow.get();
}

void PindoryApp::openAllNotes()
{
    if (AllNotesWindowController* library = ensureAllNotesWindow()) {
        library->reveal();
    }
}

void PindoryApp::openArchive()
{
    if (AllNotesWindowController* library = ensureAllNotesWindow()) {
        library->reveal(LibraryFilter::archived);
    }
}

void PindoryApp::openSettings()
{
    if (!m_settings) {
        return;
    }
    if (!m_settingsWindow) {
        m_settingsWindow = std::make_unique<SettingsWindowController>(
            m_settings, *m_services.workspace, m_statusItem ? m_statusItem->item() : nullptr);
    }
    // Centred on every call, also when it was open and moved.
    if (m_settingsWindow->window()) {
        m_settingsWindow->present();
    }
}

void PindoryApp::noteWindowWillClose(NoteWindowController* controller)
{
    for (qsizetype i = 0; i < m_noteWindows.size(); ++i) {
        if (m_noteWindows[i].controller == controller) {
            m_noteWindows.removeAt(i);
            // The signal comes from inside the close.
            controller->deleteLater();
            return;
        }
    }
}

// Screens

QString PindoryApp::displayID(const Screen& screen)
{
    return NoteDisplayID::from(screen);
}

std::optional<Screen> PindoryApp::screenContainingPointer() const
{
    const QList<Screen> screens = m_services.screens->screens();
    const QPointF pointer = m_services.screens->mouseLocation();
    for (const Screen& screen : screens) {
        const Rect& f = screen.frame;
        if (pointer.x() >= f.minX() && pointer.x() < f.maxX() && pointer.y() > f.minY() && pointer.y() <= f.maxY()) {
            return screen;
        }
    }
    if (std::optional<Screen> main = m_services.screens->mainScreen()) {
        return main;
    }
    if (!screens.isEmpty()) {
        return screens.first();
    }
    return std::nullopt;
}

std::optional<Screen> PindoryApp::screenFor(const QString& noteDisplayID) const
{
    for (const Screen& screen : m_services.screens->screens()) {
        if (displayID(screen) == noteDisplayID) {
            return screen;
        }
    }
    return screenContainingPointer();
}

QList<Rect> PindoryApp::occupiedFrames(const Screen& screen, const std::optional<QUuid>& excluding) const
{
    QList<Rect> frames;
    for (const RegistryEntry& entry : m_noteWindows) {
        if (excluding && entry.id == *excluding) {
            continue;
        }
        const NotePanel* window = entry.controller->window();
        if (!window) {
            continue;
        }
        const Rect frame = window->frame();
        const std::optional<Screen> on = m_services.screens->screenOf(window);
        if ((on && *on == screen) || (!on && frame.intersects(screen.frame))) {
            frames.append(frame);
        }
    }
    return frames;
}

// State

QList<DeckController*> PindoryApp::decks() const
{
    return QList<DeckController*>(m_decks.begin(), m_decks.end());
}

QList<NoteWindowController*> PindoryApp::noteWindows() const
{
    QList<NoteWindowController*> controllers;
    for (const RegistryEntry& entry : m_noteWindows) {
        controllers.append(entry.controller);
    }
    return controllers;
}

NoteWindowController* PindoryApp::noteWindow(const QUuid& id) const
{
    for (const RegistryEntry& entry : m_noteWindows) {
        if (entry.id == id) {
            return entry.controller;
        }
    }
    return nullptr;
}

} // namespace pindory
