/*
 * Builds a LibraryModel from the store, settings, opener and clock, then a top-level window whose
 * only child is a LibraryRootView over that model. The nested Window reports its close button and
 * its loss of activation back to the controller, which then closes the editor or flushes the
 * model. Key presses reach routeEvent through the shared EventRouter, and only those aimed at
 * widgets inside this window go on to handleKey, which maps Ctrl+Delete, Escape and Return or
 * Enter to model calls. Teardown unregisters from the router first, then destroys the window and
 * its views before the model they read.
 */
#include "AllNotesWindowController.h"

#include "CurrentWorkspace.h"
#include "EventRouter.h"
#include "KeyboardState.h"
#include "LibraryChrome.h"
#include "LibraryModel.h"
#include "LibraryRootView.h"
#include "NoteStore.h"
#include "WindowLevels.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace pindory {

namespace {

// The window's dark appearance, in the library's colours.
QPalette darkPalette()
{
    // Sets the same roles in the Active, Inactive and Disabled groups, so the window keeps its
    // look when it loses activation; only the text roles change, to the muted colour, in the
    // Disabled group.
    QPalette palette;
    const QColor ground = LibraryChrome::matrix();
    const QColor raised = LibraryChrome::toastFill();
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        palette.setColor(group, QPalette::Window, ground);
        palette.setColor(group, QPalette::Base, raised);
        palette.setColor(group, QPalette::AlternateBase, LibraryChrome::matrix2());
        palette.setColor(group, QPalette::Button, raised);
        palette.setColor(group, QPalette::ToolTipBase, raised);
        palette.setColor(group, QPalette::Highlight, LibraryChrome::amber());
        palette.setColor(group, QPalette::HighlightedText, LibraryChrome::amberInk());
        const QColor text = group == QPalette::Disabled ? LibraryChrome::mute() : LibraryChrome::ink();
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::PlaceholderText, LibraryChrome::mute());
    }
    return palette;
}

} // namespace

// The top-level window: reports its close button and losing activation.
class AllNotesWindowController::Window : public QWidget {
public:
    // CustomizeWindowHint drops the default decorations, so only the listed title, close and
    // maximize buttons appear; the null parent makes it a top-level window.
    explicit Window(AllNotesWindowController& controller)
        : QWidget(nullptr,
            Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                | Qt::WindowMaximizeButtonHint | Qt::WindowStaysOnTopHint)
        , m_controller(controller)
    {
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The controller handles the close before it is accepted; because the controller keeps
        // WA_DeleteOnClose off, accepting only hides the widget.
        m_controller.windowShouldClose();
        event->accept();
    }
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        // ActivationChange arrives both on gaining and on losing activation; only the loss,
        // checked after the base class has handled the event, reaches the controller.
        if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
            m_controller.windowDidResignKey();
        }
    }

private:
    AllNotesWindowController& m_controller;
};

AllNotesWindowController::AllNotesWindowController(std::shared_ptr<NoteStore> store,
    std::shared_ptr<AppSettings> settings, NoteOpening* opener, ScreenCatalog& screens, Clock& clock,
    Workspace& workspace, QObject* parent)
    : QObject(parent)
{
    m_model = std::make_unique<LibraryModel>(std::move(store), std::move(settings), opener, clock);

    m_window = std::make_unique<Window>(*this);
    m_window->setObjectName(QStringLiteral("allNotesWindow"));
    m_window->setWindowTitle(QStringLiteral("All Notes"));
    // Closing then only hides the window: the unique_ptr stays its sole owner, and each later
    // reveal shows this same widget.
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->setPalette(darkPalette());
    m_window->setAutoFillBackground(true);
    WindowLevels::setLevel(m_window.get(), WindowLevels::utility);
    m_window->setMinimumSize(minimumWidth, minimumHeight);
    m_window->resize(initialWidth, initialHeight);

    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_root = new LibraryRootView(*m_model, LibraryGridColumns { 196, 14 }, screens, clock, workspace, m_window.get());
    layout->addWidget(m_root);

    // Centred on the primary screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // Offsets the centre by half the initial size. For example, an available area of 1920 by
        // 1080 at the origin has its centre at (959, 539), which puts the top-left at (459, 199).
        m_window->move(available.center() - QPoint(initialWidth / 2, initialHeight / 2));
    }
    // The lambda forwards the router's events to routeEvent, and a true result marks the event as
    // taken.
    EventRouter::shared().add(this, m_window.get(), EventRouter::windowPriority,
        [this](QObject* watched, QEvent* event) { return routeEvent(watched, event); });
}

AllNotesWindowController::~AllNotesWindowController()
{
    // Unregistered before the window goes, so the router cannot call routeEvent on a controller
    // that is being destroyed.
    EventRouter::shared().remove(this);
    // The view tree goes before the model it reads.
    m_window.reset();
}

QWidget* AllNotesWindowController::window() const
{
    return m_window.get();
}

void AllNotesWindowController::reveal()
{
    // Only an empty selection is filled, with the first listed note; an existing selection is
    // kept, and an empty listing leaves it null.
    if (m_model->selectedID().isNull()) {
        const LibraryModel::Listing listed = m_model->listed();
        if (!listed.isEmpty()) {
            m_model->setSelectedID(listed.first().id);
        }
    }
    showAndActivate();
}

void AllNotesWindowController::reveal(LibraryFilter filter)
{
    m_model->setFilter(filter);
    const QUuid selected = m_model->selectedID();
    // The selection is replaced only when it is null or its note has left the store; a stored note
    // that the new filter hides stays selected.
    if (selected.isNull() || !m_model->store()->note(selected)) {
        const LibraryModel::Listing listed = m_model->listed();
        m_model->setSelectedID(listed.isEmpty() ? QUuid() : listed.first().id);
    }
    showAndActivate();
}

void AllNotesWindowController::showAndActivate()
{
    // Comes to the workspace the user is on rather than taking the user to it.
    CurrentWorkspace::bringWindow(m_window.get());
    WindowLevels::orderFront(m_window.get());
    m_window->raise();
    m_window->activateWindow();
}

void AllNotesWindowController::windowShouldClose()
{
    m_model->closeEditor();
    m_model->flush();
}

void AllNotesWindowController::windowDidResignKey()
{
    // Losing activation only flushes; the editor stays open for when the window comes back.
    m_model->flush();
}

bool AllNotesWindowController::isOwnWidget(QObject* object) const
{
    return m_window && object && object->isWidgetType() && static_cast<QWidget*>(object)->window() == m_window.get();
}

bool AllNotesWindowController::routeEvent(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isOwnWidget(watched)) {
        return handleKey(static_cast<QKeyEvent*>(event));
    }
    return false;
}

bool AllNotesWindowController::handleKey(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool capsLock = KeyboardState::capsLockOn();
    // The keypad flag is masked out so keypad keys count as plain. Caps Lock, though not a Qt
    // modifier, also rules out the no-modifier case. For example, Shift+Return makes held Shift
    // and withoutModifiers false.
    const Qt::KeyboardModifiers held
        = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool withoutModifiers = held == Qt::NoModifier && !capsLock;
    const QUuid selected = m_model->selectedID();

    switch (event->key()) {
    case Qt::Key_Delete:
        // Ctrl+Backspace is left to the text fields (the previous word).
        if (held != Qt::ControlModifier) {
            // Held must be exactly Control: plain Delete or Ctrl+Shift+Delete goes on to the
            // focused widget.
            return false;
        }
        // Only a note the user can see: one that the listing shows, or the
        // one the editor shows, though an edit, the filter or another window
        // took it out of the listing.
        if (!selected.isNull() && (isListed(selected) || editorShows(selected))) {
            m_model->deleteNote(selected);
        }
        // Consumed even when nothing was deleted, so Ctrl+Delete never reaches a text field.
        return true;
    case Qt::Key_Escape:
        // Escape passes on when any modifier or Caps Lock is held, when it comes from the keypad,
        // or when no editor is open.
        if (!withoutModifiers || (modifiers & Qt::KeypadModifier) || !m_model->isEditorPresented()) {
            return false;
        }
        m_model->closeEditor();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The keypad flag comes with Enter itself and is not a modifier here.
        if (!withoutModifiers || (event->key() == Qt::Key_Return && (modifiers & Qt::KeypadModifier))) {
            return false;
        }
        // A focused button takes Return itself and is pressed by it.
        if (m_model->isEditorPresented() || firstResponderIsTextInput() || firstResponderIsButton()) {
            return false;
        }
        // Consumed even with no selection, so this Return goes no further.
        if (!selected.isNull()) {
            m_model->openNote(selected);
        }
        return true;
    default:
        return false;
    }
}

bool AllNotesWindowController::isListed(const QUuid& id) const
{
    return m_model->listed().indexOf(id) >= 0;
}

bool AllNotesWindowController::editorShows(const QUuid& id) const
{
    return m_model->isEditorPresented() && m_model->store()->note(id).has_value();
}

bool AllNotesWindowController::firstResponderIsButton() const
{
    // focusWidget is the window's last focused child, which the window keeps even while it is
    // inactive.
    return m_window && qobject_cast<const QAbstractButton*>(m_window->focusWidget());
}

bool AllNotesWindowController::firstResponderIsTextInput() const
{
    if (!m_window) {
        return false;
    }
    const QWidget* focus = m_window->focusWidget();
    // Only these three text widget types count; any other focus holder leaves Return to the
    // window.
    return focus
        && (qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus)
            || qobject_cast<const QPlainTextEdit*>(focus));
}

} // namespace pindory
