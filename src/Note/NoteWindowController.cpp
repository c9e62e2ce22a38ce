/*
 * Builds and runs the window of one open note. The constructor reads the note from the store,
 * sizes a NotePanel from it, configures the panel and places a NoteChromeView over the editor
 * session as its content. It then registers with the shared event router, so keys, right-clicks
 * and context-menu events for the panel's widgets reach routeEvent before the widgets do. Moves
 * and resizes schedule a delayed frame write, and closing by either road ends in
 * windowWillCloseStep, which writes what waits, stops routing and emits windowWillClose. A delete
 * keeps a copy of the note for the toast's undo, and followStore reacts when this note's presence
 * in the store changes.
 */
#include "NoteWindowController.h"

#include "AllNotesAccessoryView.h"
#include "AppSettings.h"
#include "EventRouter.h"
#include "Icons.h"
#include "MenuShortcuts.h"
#include "NoteChromeView.h"
#include "NoteDisplayID.h"
#include "NoteEditorSession.h"
#include "NoteOpening.h"
#include "NotePanel.h"
#include "NoteStore.h"
#include "NoteWindowFill.h"
#include "ScreenCatalog.h"
#include "ScreenCoordinates.h"
#include "WindowLevels.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace pindory {

namespace {

// Used when there is no note, and for any stored dimension below the panel's minimum.
constexpr double defaultWidth = 280;
constexpr double defaultHeight = 360;

// The window's first frame: the stored one, except that a width below the
// minimum becomes the default width and a height below it the default height.
Rect openingFrame(const std::optional<Note>& note)
{
    // A note missing from the store opens at the origin with the default size.
    if (!note) {
        return Rect { 0, 0, defaultWidth, defaultHeight };
    }
    Rect frame = note->frame;
    // Each side is checked on its own: a stored 200 x 300 frame gives 280 x 300, because 200 < 240
    // while 300 >= 220.
    if (frame.width < NotePanel::minimumWidth) {
        frame.width = defaultWidth;
    }
    if (frame.height < NotePanel::minimumHeight) {
        frame.height = defaultHeight;
    }
    return frame;
}

QString windowTitle(const std::optional<Note>& note)
{
    // Falls back to the application name when the note is missing or its title is empty.
    return note && !note->title.isEmpty() ? note->title : QStringLiteral("Pindory");
}

// A 12 x 12 colour swatch for the Colour submenu.
QIcon swatch(NoteColor color)
{
    QIcon icon;
    // One 12-pixel and one 24-pixel pixmap, both 12 x 12 logical, so the icon stays sharp on
    // high-density screens.
    for (const double dpr : { 1.0, 2.0 }) {
        QPixmap image(static_cast<int>(12 * dpr), static_cast<int>(12 * dpr));
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(NoteColors::fill(color));
        painter.setPen(QPen(QColor(0, 0, 0, 51), 0.5));
        // The circle is inset half a pixel so its 0.5-wide outline stays inside the image.
        painter.drawEllipse(QRectF(0.5, 0.5, 11, 11));
        painter.end();
        icon.addPixmap(image);
    }
    return icon;
}

QString capitalized(const QString& text)
{
    // Upper-cases only the first character, so "yellow" becomes "Yellow"; an empty string comes
    // back unchanged.
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

} // namespace

NoteWindowController::NoteWindowController(const QUuid& noteID, std::shared_ptr<NoteStore> store,
    std::shared_ptr<AppSettings> settings, NoteOpening* opener, ScreenCatalog& screens, Clock& clock,
    Workspace& workspace, QObject* parent)
    : QObject(parent)
    , m_noteID(noteID)
    , m_store(std::move(store))
    , m_settings(std::move(settings))
    , m_opener(opener)
    , m_screens(screens)
    , m_clock(clock)
    , m_session(std::make_unique<NoteEditorSession>(noteID, m_store, m_settings, clock))
    , m_toast(clock)
{
    // Seeded from the store, so a note that is already archived when the window opens is not seen
    // by followStore as newly archived.
    const std::optional<Note> note = m_store->note(m_noteID);
    m_seenArchived = note && note->state == NoteState::archived;
    // The panel must exist before configure(), which connects its signals and installs the close
    // guard.
    m_panel = std::make_unique<NotePanel>(openingFrame(note));
    configure();

    auto* chrome = new NoteChromeView(*m_session, m_clock, workspace);
    connect(chrome, &NoteChromeView::closeRequested, this, &NoteWindowController::requestClose);
    // The chrome fills the whole window, so it keeps its own content below the title-bar strip.
    chrome->setTopInset(NotePanel::titlebarHeight);
    m_panel->setContentView(chrome);
    m_chrome = chrome;

    // Keys and clicks aimed at this window come here first.
    EventRouter::shared().add(this, m_panel.get(), EventRouter::windowPriority,
        [this](QObject* watched, QEvent* event) { return routeEvent(watched, event); });
    // Lets stopRoutingEvents unregister exactly once, whether the close step or the destructor
    // comes first.
    m_routesEvents = true;

    // Only whether the note is there, and archived, concerns the window.
    connect(m_store.get(), &NoteStore::notesChanged, this, [this](const QList<QUuid>& ids, NoteStore::Changes what) {
        // Edits to text, colour or pinning do not reach followStore; only a change in this note's
        // presence does.
        if (what.testFlag(NoteStore::Change::presence) && ids.contains(m_noteID)) {
            followStore();
        }
    });
}

NoteWindowController::~NoteWindowController()
{
    // Covers a controller dropped before its window closed; after a close this does nothing.
    stopRoutingEvents();
}

NotePanel* NoteWindowController::window() const
{
    return m_panel.get();
}

void NoteWindowController::configure()
{
    NotePanel* panel = m_panel.get();
    const std::optional<Note> note = m_store->note(m_noteID);
    // With this controller as guard, performClose() runs shouldClose() before the window goes.
    panel->setCloseGuard(this);
    connect(panel, &NotePanel::moved, this, &NoteWindowController::persistFrameSoon);
    connect(panel, &NotePanel::resized, this, &NoteWindowController::persistFrameSoon);
    connect(panel, &NotePanel::resignedKey, this, [this] { m_session->flush(); });
    connect(panel, &NotePanel::willClose, this, &NoteWindowController::windowWillCloseStep);

    // A missing note gives a transparent fill.
    NoteWindowFill::apply(panel, note ? NoteColors::fill(note->color) : QColor(Qt::transparent));
    panel->setWindowTitle(windowTitle(note));
    installAllNotesAccessory();

    connect(m_session.get(), &NoteEditorSession::closeRequested, this, &NoteWindowController::requestClose);
    connect(m_session.get(), &NoteEditorSession::deleteRequested, this, &NoteWindowController::deleteNote);
    connect(&m_toast, &NoteDeleteToast::undoRequested, this, &NoteWindowController::undoDelete);
    // Once the undo has run out, the copy is dropped and the hidden window takes the plain close
    // road; willClose still reaches windowWillCloseStep.
    connect(&m_toast, &NoteDeleteToast::expired, this, [this] {
        m_pendingDeleted.reset();
        if (m_panel) {
            m_panel->close();
        }
    });
}

void NoteWindowController::installAllNotesAccessory()
{
    // The host is as high as the title-bar strip, and the accessory inside it is shifted 1 pixel
    // right.
    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("allNotesAccessoryHost"));
    host->setFixedSize(30, 28);
    host->setAttribute(Qt::WA_NoSystemBackground);
    auto* accessory = new AllNotesAccessoryView(*m_session, host);
    connect(accessory, &AllNotesAccessoryView::allNotesRequested, this, &NoteWindowController::openAllNotes);
    accessory->move(1, 0);
    m_panel->addLeftTitlebarAccessory(host);
}

void NoteWindowController::reveal()
{
    if (!m_panel) {
        return;
    }
    // Brings the window forward and activates it before asking the session for body focus, so the
    // focus lands in the active window.
    WindowLevels::orderFront(m_panel.get());
    m_panel->activateWindow();
    m_session->requestBodyFocus();
}

void NoteWindowController::close()
{
    if (m_panel) {
        m_panel->close();
    }
}

bool NoteWindowController::isOwnWidget(QObject* object) const
{
    // True only for a widget whose top-level window is this panel; null, non-widgets and any
    // widget once the panel is gone are rejected.
    return m_panel && object && object->isWidgetType() && static_cast<QWidget*>(object)->window() == m_panel.get();
}

bool NoteWindowController::routeEvent(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        return isOwnWidget(watched) && handleKey(static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
        // Only right-button presses are candidates; every other press passes on to the widgets.
        return isOwnWidget(watched) && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton
            && handleRightClick(static_cast<QMouseEvent*>(event)->globalPosition());
    case QEvent::ContextMenu:
        // The window's own menu replaces every other context menu in it.
        return isOwnWidget(watched);
    default:
        return false;
    }
}

bool NoteWindowController::handleKey(QKeyEvent* event)
{
    // Escape closes by the guarded road, whatever modifiers are held.
    if (event->key() == Qt::Key_Escape) {
        m_panel->performClose();
        return true;
    }
    // Shift is masked out, and Control must be the only one of the other three held: Ctrl+Shift+W
    // closes, Ctrl+Alt+W passes on.
    const Qt::KeyboardModifiers command
        = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (command != Qt::ControlModifier) {
        return false;
    }
    switch (event->key()) {
    case Qt::Key_W:
        m_panel->performClose();
        return true;
    // Ctrl+Period steps to the next colour.
    case Qt::Key_Period:
        nextColor();
        return true;
    case Qt::Key_Delete:
        // Ctrl+Backspace is left to the text fields (the previous word).
        deleteNote();
        return true;
    default:
        return false;
    }
}

bool NoteWindowController::handleRightClick(const QPointF& globalPosition)
{
    if (!m_panel || !m_panel->contentView()) {
        return false;
    }
    // Closes a menu that is still open, so only one is up at a time; with WA_DeleteOnClose it
    // frees itself, and the QPointer then reads null.
    if (m_contextMenu) {
        m_contextMenu->close();
    }
    auto* menu = new QMenu(m_panel.get());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    populateMenu(menu);
    m_contextMenu = menu;
    menu->popup(globalPosition.toPoint());
    return true;
}

void NoteWindowController::populateMenu(QMenu* menu)
{
    const std::optional<Note> note = m_store->note(m_noteID);
    const QColor symbolColor = menu->palette().color(QPalette::Text);
    auto symbol = [&](const char* name) { return Icons::icon(QLatin1String(name), 12, symbolColor); };
    // Connects the new action with this controller as context and returns the action, so callers
    // can add a shortcut or a check mark.
    auto add = [&](QMenu* target, const QString& title, const char* image, auto action) {
        QAction* item = target->addAction(symbol(image), title);
        connect(item, &QAction::triggered, this, action);
        return item;
    };

    QMenu* colours = menu->addMenu(symbol("paintpalette"), QStringLiteral("Colour"));
    // Each colour item carries its raw name, which chooseColor parses back; no item is checked
    // when the note is missing.
    for (const NoteColor color : NoteColors::allCases) {
        const QString raw = NoteColors::rawValue(color);
        QAction* item = colours->addAction(swatch(color), capitalized(raw));
        item->setData(raw);
        item->setCheckable(true);
        item->setChecked(note && note->color == color);
        connect(item, &QAction::triggered, this, [this, item] { chooseColor(item->data().toString()); });
    }

    const bool pinned = note && note->pinned;
    add(menu, pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"), pinned ? "pin.slash" : "pin",
        &NoteWindowController::togglePin);
    add(menu, QStringLiteral("Mark Complete"), "checkmark.circle", &NoteWindowController::markComplete);
    add(menu, QStringLiteral("All Notes"), "list.bullet.rectangle", &NoteWindowController::openAllNotes)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
    add(menu, QStringLiteral("Settings…"), "gearshape", &NoteWindowController::openSettings)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    menu->addSeparator();

    QMenu* edges = menu->addMenu(symbol("rectangle.lefthalf.inset.filled"), QStringLiteral("Edge"));
    // The edge items mirror and write the application settings, not the note.
    const EdgeSide edge = m_settings->edge();
    QAction* left
        = add(edges, QStringLiteral("Left"), "arrow.left.to.line", [this] { m_settings->setEdge(EdgeSide::left); });
    left->setCheckable(true);
    left->setChecked(edge == EdgeSide::left);
    QAction* right
        = add(edges, QStringLiteral("Right"), "arrow.right.to.line", [this] { m_settings->setEdge(EdgeSide::right); });
    right->setCheckable(true);
    right->setChecked(edge == EdgeSide::right);
    menu->addSeparator();

    add(menu, QStringLiteral("Delete"), "trash", &NoteWindowController::deleteNote)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));

    // Makes the shortcuts set above show in the menu.
    for (QAction* item : menu->actions()) {
        item->setShortcutVisibleInContextMenu(true);
    }
    MenuShortcuts::install(menu);
}

void NoteWindowController::chooseColor(const QString& rawName)
{
    // A name that does not parse to a colour changes nothing.
    if (const std::optional<NoteColor> color = NoteColors::fromRawValue(rawName)) {
        m_session->setColor(*color);
    }
}

void NoteWindowController::togglePin()
{
    const std::optional<Note> note = m_store->note(m_noteID);
    // A missing note is asked to be pinned.
    m_store->setPinned(m_noteID, note ? !note->pinned : true);
}

void NoteWindowController::markComplete()
{
    // Pending text is written before the archive, so the archived note keeps it; the session's
    // close request then reaches requestClose.
    m_session->flush();
    m_store->archive(m_noteID);
    m_session->requestClose();
}

void NoteWindowController::openAllNotes()
{
    if (m_opener) {
        m_opener->openAllNotes();
    }
}

void NoteWindowController::openSettings()
{
    if (m_opener) {
        m_opener->openSettings();
    }
}

void NoteWindowController::nextColor()
{
    const std::optional<Note> note = m_store->note(m_noteID);
    if (!note) {
        return;
    }
    const auto& cycle = NoteColors::allCases;
    const auto found = std::find(cycle.begin(), cycle.end(), note->color);
    // Moves to the colour after the current one in allCases; after the last one, or for a colour
    // not in the list, it wraps to yellow.
    const NoteColor next = (found == cycle.end() || found + 1 == cycle.end()) ? NoteColor::yellow : *(found + 1);
    m_store->updateColor(m_noteID, next);
}

void NoteWindowController::deleteNote()
{
    // Writing pending text and the frame first means the copy kept for undo holds the latest of
    // both.
    m_session->flush();
    persistFrame();
    const std::optional<Note> note = m_store->note(m_noteID);
    if (!note) {
        return;
    }
    // Must be set before the store's delete: the presence change that follows reaches followStore,
    // which sees the copy and leaves the window alone.
    m_pendingDeleted = note;
    // Read before the window is hidden; it places the toast.
    const Rect frame = m_panel ? m_panel->frame() : Rect {};
    m_store->deleteNote(m_noteID);
    if (m_panel) {
        m_panel->hide();
    }
    m_toast.show(frame);
}

void NoteWindowController::undoDelete()
{
    // After the toast expired there is no copy, so the call only dismisses.
    m_toast.dismiss();
    if (!m_pendingDeleted) {
        return;
    }
    const Note note = *m_pendingDeleted;
    m_pendingDeleted.reset();
    // The editor is given the restored title and body as the store now holds them, then the window
    // comes back as the active window.
    m_store->reinsert(note);
    if (const std::optional<Note> back = m_store->note(m_noteID)) {
        m_session->setTitle(back->title);
        m_session->setBody(back->body);
    }
    reveal();
}

void NoteWindowController::persistFrameSoon()
{
    // Dropping the waiting task and scheduling a new one restarts the 0.08-second wait, so a drag
    // is written once, after it stops.
    m_frameTask.reset();
    // The task dies with this controller.
    m_frameTask = m_clock.schedule(frameSaveDelay, [this] { persistFrame(); });
}

void NoteWindowController::persistFrame()
{
    // Nothing is written once the note has left the store, as after a delete.
    if (!m_panel || !m_store->note(m_noteID)) {
        return;
    }
    const QString displayID = NoteDisplayID::from(m_screens.screenOf(m_panel.get()));
    const Rect frame = m_panel->frame();
    const std::optional<Note> before = m_store->note(m_noteID);
    // A window standing where the stored frame puts it is not written: every
    // write stamps the note as updated. (A stored frame with fractions stands
    // on the nearest whole pixels.)
    const bool moved
        = ScreenCoordinates::toQtGeometry(before->frame) != m_panel->geometry() || before->displayID != displayID;
    if (moved) {
        m_store->updateFrame(m_noteID, frame, displayID);
    }
    const std::optional<Note> note = m_store->note(m_noteID);
    if (!note) {
        return;
    }
    // The last-used colour, frame and display are remembered on every call, even when the note
    // itself was not written.
    m_settings->rememberLastUsed(note->color, frame, displayID);
    m_panel->setWindowTitle(windowTitle(note));
}

bool NoteWindowController::shouldClose()
{
    // Always lets the window close; it only writes what waits and removes the toast first.
    m_session->flush();
    persistFrame();
    m_toast.dismiss();
    return true;
}

void NoteWindowController::windowWillCloseStep()
{
    // A frame save still waiting is written now, as pending text is: a move
    // just before the program quits is kept.
    const bool frameWaiting = m_frameTask && m_frameTask->isPending();
    m_frameTask.reset();
    if (frameWaiting) {
        persistFrame();
    }
    m_session->flush();
    // A closing window has nothing left to wait for once the note has gone.
    m_goneTask.reset();
    // From here on, requestClose and followStore do nothing.
    m_closed = true;
    stopRoutingEvents();
    Q_EMIT windowWillClose(m_noteID);
}

void NoteWindowController::requestClose()
{
    // Marking a note complete archives it, and that closes the window already.
    if (m_panel && !m_closed) {
        m_panel->performClose();
    }
}

void NoteWindowController::followStore()
{
    if (m_closed || !m_panel) {
        return;
    }
    const std::optional<Note> note = m_store->note(m_noteID);
    if (!note) {
        // Deleted elsewhere (this window's own delete keeps the note while
        // its toast offers the undo): the window goes out of sight, and
        // closes once no undo can bring the note back.
        if (m_pendingDeleted || m_goneTask) {
            // Either this window's own delete is waiting on its undo, or the window is already
            // hidden and waiting.
            return;
        }
        m_panel->hide();
        // Waits as long as the toast's undo would, then closes by the plain road only if the note
        // is still missing.
        m_goneTask = m_clock.schedule(NoteDeleteToast::expirySeconds, [this] {
            if (m_panel && !m_store->note(m_noteID)) {
                m_panel->close();
            }
        });
        return;
    }
    if (m_goneTask) {
        // Put back by an undo elsewhere: the window returns, without taking
        // the keyboard from where the undo was made.
        m_goneTask.reset();
        // Brought forward without activateWindow, unlike reveal().
        WindowLevels::orderFront(m_panel.get());
    }
    const bool archived = note->state == NoteState::archived;
    // Only a change from not archived to archived counts; a note that was already archived when
    // the window opened never closes this way.
    const bool newlyArchived = archived && !m_seenArchived;
    m_seenArchived = archived;
    // A hidden window, such as one waiting on a delete's undo, is left as it is.
    if (newlyArchived && m_panel->isVisible()) {
        // Put away elsewhere, as by the window's own "Mark complete".
        m_panel->performClose();
    }
}

void NoteWindowController::stopRoutingEvents()
{
    // Safe to call twice: the flag makes the removal happen once.
    if (m_routesEvents) {
        EventRouter::shared().remove(this);
        m_routesEvents = false;
    }
}

} // namespace pindory
