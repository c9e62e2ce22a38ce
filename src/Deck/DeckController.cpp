/*
 * Runs one screen's deck, sitting between the note store and settings on one side and the panel,
 * model and root view on the other. Store and setting changes arrive through a ChangeCoalescer and
 * end in handleModelChange(), which rebuilds the model's contents in refreshFromStore() and then
 * fans, re-targets or collapses. Fanning and collapsing step the model's revealed count one card
 * per Clock task, and the content view calls the DeckInputHandling overrides for hits, pointer
 * entry and exit, presses and scrolls. A fanned deck stays open while the pointer is inside, a
 * menu is open, keepOpen is set, or an opened unpinned note has a titled window on this screen.
 * m_tornDown ends all of this, and every deferred callback checks it first.
 */
#include "DeckController.h"

#include "AppSettings.h"
#include "ChangeCoalescer.h"
#include "DeckContentView.h"
#include "DeckGeometry.h"
#include "DeckHostingView.h"
#include "DeckLayout.h"
#include "DeckModel.h"
#include "DeckPanel.h"
#include "DeckRootView.h"
#include "EventRouter.h"
#include "FanCardView.h"
#include "Icons.h"
#include "MenuShortcuts.h"
#include "NoteOpening.h"
#include "NoteStore.h"
#include "ScreenCatalog.h"
#include "ScreenCoordinates.h"
#include "WindowLevels.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QWidget>

#include <algorithm>

namespace pindory {

DeckController::DeckController(const Screen& screen, std::shared_ptr<NoteStore> store,
    std::shared_ptr<AppSettings> settings, NoteOpening* opener, ScreenCatalog& screens, Clock& clock,
    Workspace& workspace, PointerMonitor* pointer, FullScreenMonitor* fullScreens, QObject* parent)
    : DeckInputHandling(parent)
    , m_store(std::move(store))
    , m_settings(std::move(settings))
    , m_opener(opener)
    , m_screen(screen)
    , m_screens(screens)
    , m_clock(clock)
    , m_workspace(workspace)
    , m_panel(std::make_unique<DeckPanel>())
    , m_model(std::make_unique<DeckModel>())
{
    // The content view gets its monitors and this handler before the hosting view and model are
    // attached. refreshFromStore() comes last so the model has contents and a panel frame before
    // show().
    m_panel->setFullScreenMonitor(fullScreens);
    m_panel->deckContent()->setPointerMonitor(pointer);
    m_panel->deckContent()->setInputHandler(this);
    installHosting();
    installNotifications();
    scheduleObservation();
    refreshFromStore();
}

DeckController::~DeckController()
{
    // tearDown() may already have run from the shell; the flag keeps it to a single run.
    if (!m_tornDown) {
        tearDown();
    }
}

// MARK: Showing and ending

void DeckController::show()
{
    if (m_tornDown) {
        return;
    }
    // The store may have changed while the deck was hidden, so contents and layout are rebuilt
    // before the frame is applied.
    refreshFromStore();
    applyPanelBehaviour();
    applyPanelFrame();
    m_panel->orderFrontRegardless();
    if (m_settings->keepOpen()) {
        fan();
    }
}

void DeckController::tearDown()
{
    // Set first so that queued callbacks and scheduled lambdas that check it do nothing from here
    // on.
    m_tornDown = true;
    // Resetting the tasks cancels any pending stagger step or delayed collapse.
    m_staggerTask.reset();
    m_collapseTask.reset();
    if (m_observation) {
        m_observation->stop();
    }
    disconnect(&m_workspace, nullptr, this, nullptr);
    if (qApp) {
        EventRouter::shared().remove(this);
    }
    m_openMenus.clear();
    // With no handler the content view takes no mouse events and hands nothing back to this
    // controller.
    m_panel->deckContent()->setInputHandler(nullptr);
    m_panel->orderOut();
    m_panel->close();
}

void DeckController::installHosting()
{
    // The root view's signals are the card-level actions: selecting, creating, revealing more, and
    // clicking the pill.
    auto* root = new DeckRootView(m_model.get());
    connect(root, &DeckRootView::noteSelected, this, &DeckController::selectNote);
    connect(root, &DeckRootView::newNoteRequested, this, &DeckController::createNote);
    connect(root, &DeckRootView::revealMoreRequested, this, &DeckController::revealMore);
    connect(root, &DeckRootView::pillClicked, this, &DeckController::pillClicked);
    m_rootView = root;
    auto* hosting = new DeckHostingView(root);
    m_panel->deckContent()->installHosting(hosting);
    // From here on, the content view updates its input region whenever the model's layout,
    // presentation or revealed count changes.
    m_panel->deckContent()->followModel(m_model.get());
}

void DeckController::installNotifications()
{
    // Window closings and menus of the whole application.
    EventRouter::shared().add(this, nullptr, EventRouter::windowPriority,
        [this](QObject* watched, QEvent* event) { return routeEvent(watched, event); });
    // A reduce-motion change is handled directly, not through the coalescer, so a running stagger
    // can be snapped at once.
    connect(&m_workspace, &Workspace::reduceMotionChanged, this, &DeckController::accessibilityChanged);
}

void DeckController::scheduleObservation()
{
    // Every watched signal ends up as a single coalesced call to handleModelChange(). Edge, fan
    // mode, keepOpen, full-screen and card-width changes all rebuild the deck there.
    m_observation = new ChangeCoalescer(this);
    connect(m_observation, &ChangeCoalescer::coalesced, this, &DeckController::handleModelChange);
    m_observation->watch(m_store.get(), &NoteStore::notesChanged);
    m_observation->watch(m_settings.get(), &AppSettings::edgeChanged);
    m_observation->watch(m_settings.get(), &AppSettings::fanModeChanged);
    m_observation->watch(m_settings.get(), &AppSettings::keepOpenChanged);
    m_observation->watch(m_settings.get(), &AppSettings::overFullscreenChanged);
    m_observation->watch(m_settings.get(), &AppSettings::fanCardWidthChanged);
}

// MARK: Model

int DeckController::lastWindowStart() const
{
    // For example, 20 active notes give 12, so the last page shows notes 12 to 19; 5 notes give 0.
    return std::max(static_cast<int>(m_store->activeNotes().size()) - windowSize, 0);
}

int DeckController::staggerTarget() const
{
    // There is one slot per visible card, plus one for the overflow item. For example, 8 cards
    // with overflow give 9. An empty deck still gives 1.
    const int slots = static_cast<int>(m_model->visibleNotes().size()) + (m_model->overflowCount() > 0 ? 1 : 0);
    return std::max(1, slots);
}

void DeckController::refreshFromStore()
{
    const QList<Note> active = m_store->activeNotes();
    const int count = static_cast<int>(active.size());
    // Clamps a start that the store has shrunk under. For example, with 20 notes and a start of 16
    // it becomes 12.
    m_windowStart = std::min(std::max(count - windowSize, 0), m_windowStart);

    DeckModel::Contents contents;
    contents.edge = m_settings->edge();
    contents.reduceMotion = Motion::reduceMotion(m_workspace);
    // The dash always shows the first page, whatever the window start is.
    contents.dashNotes = active.mid(0, windowSize);
    contents.visibleNotes = active.mid(m_windowStart, windowSize);
    const int visibleCount = static_cast<int>(contents.visibleNotes.size());
    // Counts only the notes after the window. For example, 20 notes with start 0 give 12, and with
    // start 12 give 0.
    contents.overflowCount = std::max(0, count - m_windowStart - visibleCount);

    QStringList titles;
    for (const Note& note : std::as_const(contents.visibleNotes)) {
        titles.append(FanCardView::title(note));
    }
    // The Deck pane's card width is the upper bound of the titles' width.
    const double cardWidth = DeckGeometry::fanCardWidth(titles, m_settings->fanCardWidth());
    contents.layout = DeckLayout::make(m_screen.frame, m_screen.visibleFrame, contents.edge,
        static_cast<int>(contents.dashNotes.size()), visibleCount, contents.overflowCount, cardWidth);

    // This is the same value as staggerTarget(), computed here from the new contents before the
    // model holds them.
    const int target = std::max(1, visibleCount + (contents.overflowCount > 0 ? 1 : 0));
    contents.revealedCount = m_model->revealedCount();
    // A fanned deck only shrinks to fit fewer slots here. Growing is left to
    // animateRevealedCount() so that new cards stagger in.
    if (m_model->presentation() == DeckPresentation::fan && target < contents.revealedCount) {
        contents.revealedCount = target;
    }
    m_model->setContents(contents);
    applyPanelFrame();
}

void DeckController::applyPanelFrame()
{
    const Rect& frame = m_model->layout().panelFrame;
    // Only a real frame change reaches the panel.
    if (!(m_panel->frame() == frame)) {
        m_panel->setFrame(frame);
    }
}

void DeckController::applyPanelBehaviour()
{
    m_panel->setCollectionBehavior(DeckPanel::collectionBehavior(m_settings->overFullscreen()));
    m_panel->setLevel(WindowLevels::deck);
}

void DeckController::handleModelChange()
{
    if (m_tornDown) {
        return;
    }
    refreshFromStore();
    applyPanelBehaviour();
    // keepOpen may have changed, and it decides followsPointer(), so the content view is told to
    // re-check its polling.
    Q_EMIT followsPointerChanged();
    if (m_settings->keepOpen()) {
        fan();
    } else if (m_model->presentation() == DeckPresentation::fan) {
        // A fanned deck that is still held re-targets to its new slot count; otherwise it folds.
        if (holdsOpen()) {
            animateRevealedCount(staggerTarget());
        } else {
            collapse();
        }
    }
}

// MARK: Fanning and collapsing

void DeckController::fan()
{
    if (m_tornDown) {
        return;
    }
    const int target = staggerTarget();
    // The presentation switches at once, so acceptsHit() and hittableRects() treat the deck as
    // fanned while the cards are still stepping in.
    m_model->setPresentation(DeckPresentation::fan);
    animateRevealedCount(target);
}

void DeckController::collapse()
{
    m_model->setPresentation(DeckPresentation::dormant);
    // With reduce motion the cards vanish in one step, and a running stagger is dropped.
    if (m_model->reduceMotion()) {
        m_model->setRevealedCount(0);
        m_staggerTask.reset();
    } else {
        animateRevealedCount(0);
    }
}

void DeckController::animateRevealedCount(int target)
{
    // Any earlier stagger is dropped, so a new target replaces the old one instead of racing it.
    m_staggerTask.reset();
    if (m_model->reduceMotion()) {
        m_model->setRevealedCount(target);
        return;
    }
    staggerStep(target);
}

void DeckController::staggerStep(int target)
{
    // Moves one card toward the target per call. For example, going from 3 to 6 reveals 4, then 5,
    // then 6, with one step every revealInterval (0.045 s).
    const int current = m_model->revealedCount();
    if (current == target) {
        m_staggerTask.reset();
        return;
    }
    m_model->stepRevealedCount(current < target ? current + 1 : current - 1);
    // Re-reads the model after stepping rather than assuming the step landed on current ± 1.
    if (m_model->revealedCount() != target) {
        // The task belongs to this controller: destroying or replacing it cancels the next step.
        m_staggerTask = m_clock.schedule(revealInterval, [this, target] { staggerStep(target); });
    } else {
        m_staggerTask.reset();
    }
}

bool DeckController::holdsOpen() const
{
    // This is any one of four holds. A pointer that is inside, or an open menu, keeps a fanned
    // deck open even in click mode.
    return m_settings->keepOpen() || m_pointerInside || m_menuOpen || holdsUnpinnedNoteOnThisScreen();
}

void DeckController::collapseUnlessHeld()
{
    if (!holdsOpen()) {
        collapse();
    }
}

bool DeckController::holdsUnpinnedNoteOnThisScreen() const
{
    bool holdsNote = false;
    for (const Note& note : m_store->activeNotes()) {
        // Only notes opened from this deck count, and only while they are still active and
        // unpinned.
        if (!note.pinned && m_openedNoteIDs.contains(note.id)) {
            holdsNote = true;
            break;
        }
    }
    // This only checks that some titled window is on this screen, not that it is the note's own
    // window.
    return holdsNote && hasTitledWindowOnThisScreen();
}

bool DeckController::hasTitledWindowOnThisScreen() const
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows) {
        if (window == m_panel.get() || !window->isVisible()) {
            continue;
        }
        // A titled window: an ordinary, dialog or tool window that carries a title.
        const Qt::WindowType type = window->windowType();
        if ((type != Qt::Window && type != Qt::Dialog && type != Qt::Tool) || window->windowTitle().isEmpty()) {
            continue;
        }
        // One that can take keyboard focus.
        if (window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) {
            continue;
        }
        // When the catalog knows the window's screen, that answer decides; the frame test is only
        // the fallback.
        if (const std::optional<Screen> on = m_screens.screenOf(window)) {
            if (*on == m_screen) {
                return true;
            }
            continue;
        }
        // The Qt frame is converted to application coordinates before it is compared with the
        // screen frame.
        if (ScreenCoordinates::fromQt(QRectF(window->frameGeometry())).intersects(m_screen.frame)) {
            return true;
        }
    }
    return false;
}

// MARK: Input

bool DeckController::acceptsHit(const QPointF& panelPoint)
{
    // Hits depend on how many cards are revealed and on whether the deck is fanned, so they change
    // while a stagger runs.
    return m_model->layout().acceptsHit(
        panelPoint, m_model->revealedCount(), m_model->presentation() == DeckPresentation::fan);
}

QList<Rect> DeckController::hittableRects()
{
    return m_model->layout().hittableRects(m_model->revealedCount(), m_model->presentation() == DeckPresentation::fan);
}

void DeckController::pointerEntered()
{
    // Cancels a collapse that is pending from a recent exit. A pointer that comes back within
    // collapseDelay (0.09 s) keeps the deck open.
    m_collapseTask.reset();
    m_pointerInside = true;
    if (m_settings->fanMode() == FanMode::hover) {
        fan();
    }
}

bool DeckController::followsPointer() const
{
    // A deck kept open stays fanned wherever the pointer goes.
    return !m_settings->keepOpen();
}

void DeckController::pointerExited()
{
    m_pointerInside = false;
    // The collapse waits for collapseDelay and then checks the holds again, since a menu or note
    // may have opened in the meantime.
    m_collapseTask = m_clock.schedule(collapseDelay, [this] {
        if (!m_tornDown) {
            collapseUnlessHeld();
        }
    });
}

bool DeckController::handleMouseDown(const QPointF& panelPoint)
{
    // In click mode only a dormant deck opens on a press; hover mode returns false so the press
    // goes no further here.
    if (m_settings->fanMode() != FanMode::click || m_model->presentation() != DeckPresentation::dormant) {
        return false;
    }
    const DeckLayout& layout = m_model->layout();
    // The united rectangle also covers any gap between the pill and its slop area.
    const QRectF pill = layout.pillFrame.toQRectF().united(layout.slopFrame.toQRectF());
    if (Rect::fromQRectF(pill).contains(panelPoint.x(), panelPoint.y())) {
        fan();
        return true;
    }
    return false;
}

void DeckController::pillClicked()
{
    if (m_settings->fanMode() == FanMode::click && m_model->presentation() == DeckPresentation::dormant) {
        fan();
    }
}

void DeckController::handleScroll(double scrollingDeltaY)
{
    if (m_model->presentation() != DeckPresentation::fan) {
        return;
    }
    m_scrollAccumulator += scrollingDeltaY;
    // Scrolling down moves the window toward later notes and scrolling up toward earlier ones, one
    // note per 46 points. For example, −100 moves two notes forward and leaves −8 in the
    // accumulator. At either end the start stays clamped, but the accumulator is still drained.
    while (m_scrollAccumulator <= -scrollStep) {
        m_scrollAccumulator += scrollStep;
        const int start = std::min(lastWindowStart(), std::max(0, m_windowStart + 1));
        if (start != m_windowStart) {
            m_windowStart = start;
            refreshFromStore();
        }
    }
    while (m_scrollAccumulator >= scrollStep) {
        m_scrollAccumulator -= scrollStep;
        const int start = std::min(lastWindowStart(), std::max(0, m_windowStart - 1));
        if (start != m_windowStart) {
            m_windowStart = start;
            refreshFromStore();
        }
    }
}

void DeckController::revealMore()
{
    // Jumps a whole page, clamped to the last start. For example, with 20 notes, a start of 0
    // becomes 8, which shows notes 8 to 15 with 4 in overflow.
    m_windowStart = std::min(lastWindowStart(), m_windowStart + windowSize);
    refreshFromStore();
    if (m_model->presentation() == DeckPresentation::fan) {
        animateRevealedCount(staggerTarget());
    }
}

void DeckController::selectNote(const QUuid& id)
{
    // The ID is recorded even without an opener, and it later counts toward
    // holdsUnpinnedNoteOnThisScreen().
    m_openedNoteIDs.insert(id);
    if (m_opener) {
        m_opener->openNote(id);
    }
}

void DeckController::createNote()
{
    if (m_opener) {
        m_opener->createAndOpenNote(m_screen);
    }
    const QList<Note> active = m_store->activeNotes();
    // Whatever note is first in the store after the call is recorded as opened.
    if (!active.isEmpty()) {
        // A new note sorts first.
        m_openedNoteIDs.insert(active.first().id);
    }
}

// MARK: Notifications

bool DeckController::routeEvent(QObject* watched, QEvent* event)
{
    if (m_tornDown || !watched->isWidgetType()) {
        return false;
    }
    // isWidgetType() was checked above, so the static cast holds.
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Show:
        // A menu counts once, however many Show events it gets.
        if (qobject_cast<QMenu*>(widget) && !m_openMenus.contains(widget)) {
            m_openMenus.insert(widget);
            menuDidBeginTracking();
        }
        break;
    case QEvent::Hide:
        // Tracking ends only when the last open menu hides, so nested submenus do not end it
        // early.
        if (m_openMenus.remove(widget) && m_openMenus.isEmpty()) {
            menuDidEndTracking();
        }
        break;
    case QEvent::Close:
        // Only real windows count: not the deck's own panel, not menus, tooltips or popups.
        if (widget->isWindow() && widget != m_panel.get() && !qobject_cast<QMenu*>(widget)
            && widget->windowType() != Qt::ToolTip && widget->windowType() != Qt::Popup) {
            windowWillClose(widget);
        }
        break;
    default:
        break;
    }
    // Always returns false, so every routed event still reaches its target.
    return false;
}

void DeckController::windowWillClose(QWidget*)
{
    // Checked on the next turn, when the closing window is gone.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_tornDown) {
                return;
            }
            // When no titled window is left on this screen, every opened note is forgotten, so
            // held-open no longer applies.
            if (!hasTitledWindowOnThisScreen()) {
                m_openedNoteIDs.clear();
                collapseUnlessHeld();
            }
        },
        Qt::QueuedConnection);
}

void DeckController::menuDidBeginTracking()
{
    m_menuOpen = true;
}

void DeckController::menuDidEndTracking()
{
    m_menuOpen = false;
    // With the pointer still inside, collapsing is left to pointerExited().
    if (!m_pointerInside) {
        collapseUnlessHeld();
    }
}

void DeckController::accessibilityChanged()
{
    if (m_tornDown) {
        return;
    }
    m_model->setReduceMotion(Motion::reduceMotion(m_workspace));
    // Only switching reduce motion on snaps the count. Switching it off leaves the count where it
    // is for the next animation.
    if (m_model->reduceMotion()) {
        m_staggerTask.reset();
        m_model->setRevealedCount(m_model->presentation() == DeckPresentation::fan ? staggerTarget() : 0);
    }
}

// MARK: Pill menu

void DeckController::showPillMenu(const QPoint& globalPosition)
{
    if (m_tornDown) {
        return;
    }
    // Only one pill menu is open at a time.
    if (m_pillMenu) {
        m_pillMenu->close();
    }
    QMenu* menu = makePillMenu(m_panel->deckContent());
    // Closing the menu deletes it, and m_pillMenu, a QPointer, then reads null.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_pillMenu = menu;
    menu->popup(globalPosition);
}

QMenu* DeckController::makePillMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const QColor symbolColor = menu->palette().color(QPalette::Text);
    auto symbol = [&](const char* name) { return Icons::icon(QLatin1String(name), 12, symbolColor); };
    // Each item calls a member slot on this controller, and its shortcut is shown in the context
    // menu.
    auto add = [&](QMenu* target, const QString& title, const char* image, void (DeckController::*action)()) {
        QAction* item = target->addAction(symbol(image), title);
        item->setShortcutVisibleInContextMenu(true);
        connect(item, &QAction::triggered, this, action);
        return item;
    };

    add(menu, QStringLiteral("New Note"), "square.and.pencil", &DeckController::menuNewNote)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
    add(menu, QStringLiteral("All Notes"), "list.bullet.rectangle", &DeckController::menuAllNotes)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
    add(menu, QStringLiteral("Archive"), "archivebox", &DeckController::menuArchive)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L));
    menu->addSeparator();

    QMenu* edges = menu->addMenu(symbol("rectangle.split.2x1"), QStringLiteral("Edge"));
    // The checked marks reflect the settings at the time the menu is built, so a fresh menu is
    // built for each showing.
    const EdgeSide edge = m_settings->edge();
    QAction* left = add(edges, QStringLiteral("Left"), "arrow.left.to.line", &DeckController::menuEdgeLeft);
    left->setCheckable(true);
    left->setChecked(edge == EdgeSide::left);
    QAction* right = add(edges, QStringLiteral("Right"), "arrow.right.to.line", &DeckController::menuEdgeRight);
    right->setCheckable(true);
    right->setChecked(edge == EdgeSide::right);

    QAction* fullscreen = add(menu, QStringLiteral("Show over Full Screen Apps"), "macwindow.on.rectangle",
        &DeckController::menuToggleFullscreen);
    fullscreen->setCheckable(true);
    fullscreen->setChecked(m_settings->overFullscreen());
    add(menu, QStringLiteral("Settings…"), "gearshape", &DeckController::menuSettings)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    menu->addSeparator();
    add(menu, QStringLiteral("Quit Pindory"), "power", &DeckController::menuQuit)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    MenuShortcuts::install(menu);
    return menu;
}

void DeckController::menuNewNote()
{
    createNote();
}

void DeckController::menuAllNotes()
{
    if (m_opener) {
        m_opener->openAllNotes();
    }
}

void DeckController::menuArchive()
{
    if (m_opener) {
        m_opener->openArchive();
    }
}

void DeckController::menuSettings()
{
    if (m_opener) {
        m_opener->openSettings();
    }
}

void DeckController::menuEdgeLeft()
{
    // The new edge reaches the layout through the observed edgeChanged signal and
    // handleModelChange().
    m_settings->setEdge(EdgeSide::left);
}

void DeckController::menuEdgeRight()
{
    m_settings->setEdge(EdgeSide::right);
}

void DeckController::menuToggleFullscreen()
{
    m_settings->setOverFullscreen(!m_settings->overFullscreen());
    // Applied at once here, as well as through the observed overFullscreenChanged signal.
    applyPanelBehaviour();
}

void DeckController::menuQuit()
{
    // As the tray's Quit: the shell ends the program, whatever window is open.
    Q_EMIT quitRequested();
}

} // namespace pindory
