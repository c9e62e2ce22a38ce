/*
 * Builds the All Notes content as a column: the toolbar above a content area that stacks the card
 * grid, the empty message and the editor overlay. Model and workspace signals drive the private
 * refresh methods. Each method rereads the model and only shows, hides or creates widgets, so it
 * can run any number of times. The undo toast is a child of the root view and is created and
 * destroyed as pending deletes come and go. Showing the view makes sure a note is selected; hiding
 * it closes the editor and then flushes the model.
 */
#include "LibraryRootView.h"

#include "LibraryChrome.h"
#include "LibraryEditorOverlay.h"
#include "LibraryMatrixBackground.h"
#include "LibraryModel.h"
#include "LibraryToolbar.h"
#include "LibraryTransition.h"
#include "LibraryUndoToast.h"
#include "NoteStore.h"
#include "Workspace.h"

#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace pindory {

namespace {

// The content area: the list and, over it, the editor overlay, both filling it.
class ContentArea : public QWidget {
public:
    using QWidget::QWidget;
    // Widgets kept at the area's full size on each resize. The constructor fills this list once.
    QList<QWidget*> layers;

protected:
    // Layers are only resized here. A layer shown later must be given its geometry by whoever
    // shows it.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        for (QWidget* layer : std::as_const(layers)) {
            layer->setGeometry(rect());
        }
    }
};

} // namespace

// The signal connections are made before the three refresh calls at the end, so the view matches
// the model from the start and follows every later change.
LibraryRootView::LibraryRootView(LibraryModel& model, LibraryGridColumns columns, ScreenCatalog& screens, Clock& clock,
    Workspace& workspace, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_reduceMotion(workspace.reduceMotion())
{
    setObjectName(QStringLiteral("libraryRoot"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    m_toolbar = new LibraryToolbar(model, screens, this);
    stack->addWidget(m_toolbar);

    auto* content = new ContentArea(this);
    content->setObjectName(QStringLiteral("contentArea"));
    m_content = content;
    stack->addWidget(content, 1);

    m_grid = new LibraryCardGrid(model, columns, clock, content);
    m_grid->setReduceMotion(m_reduceMotion);
    m_empty = new QLabel(content);
    m_empty->setObjectName(QStringLiteral("emptyMessage"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(32, 0, 32, 0);
    QFont emptyFont;
    emptyFont.setPixelSize(14);
    m_empty->setFont(emptyFont);
    QPalette emptyPalette = m_empty->palette();
    emptyPalette.setColor(QPalette::WindowText, LibraryChrome::ink2());
    m_empty->setPalette(emptyPalette);
    m_overlay = new LibraryEditorOverlay(model, workspace, content);
    m_overlay->hide();
    // The list only sets which widgets are resized. Stacking follows creation order, and the
    // overlay is raised explicitly when shown.
    content->layers = { m_grid, m_empty, m_overlay };

    connect(&m_model, &LibraryModel::filteredNotesChanged, this, &LibraryRootView::refreshList);
    connect(&m_model, &LibraryModel::editorPresentedChanged, this, &LibraryRootView::refreshOverlay);
    connect(&m_model, &LibraryModel::selectedIDChanged, this, &LibraryRootView::refreshOverlay);
    connect(m_model.store().get(), &NoteStore::notesChanged, this, &LibraryRootView::refreshOverlay);
    connect(&m_model, &LibraryModel::pendingDeletedChanged, this, &LibraryRootView::refreshToast);
    // After a filter change, a selection whose note the store no longer holds is also replaced,
    // not only a null one.
    connect(&m_model, &LibraryModel::filterChanged, this, [this] { selectFirstIfNone(true); });
    connect(&m_model, &LibraryModel::queryChanged, this, &LibraryRootView::followSearch);
    connect(&workspace, &Workspace::reduceMotionChanged, this, &LibraryRootView::setReduceMotion);
    refreshList();
    refreshOverlay();
    refreshToast();
}

LibraryRootView::~LibraryRootView() = default;

void LibraryRootView::setReduceMotion(bool reduceMotion)
{
    m_reduceMotion = reduceMotion;
    m_grid->setReduceMotion(reduceMotion);
}

// Selects the first listed note when nothing is selected, or, with alsoWhenGone, when the selected
// note is gone from the store. An empty listing sets the null id.
void LibraryRootView::selectFirstIfNone(bool alsoWhenGone)
{
    const QUuid selected = m_model.selectedID();
    const bool missing = selected.isNull() || (alsoWhenGone && !m_model.store()->note(selected));
    if (!missing) {
        return;
    }
    const LibraryModel::Listing listed = m_model.listed();
    m_model.setSelectedID(listed.isEmpty() ? QUuid() : listed.first().id);
}

void LibraryRootView::followSearch()
{
    // The selection follows the listing: a note the search hides is not
    // selected (the keys act on the selection), and its editor closes.
    const QUuid selected = m_model.selectedID();
    const LibraryModel::Listing listed = m_model.listed();
    // The selection is still listed, so nothing changes.
    if (!selected.isNull() && listed.indexOf(selected) >= 0) {
        return;
    }
    // Read before the editor's texts are written: the listing holds until
    // the store changes.
    const QUuid first = listed.isEmpty() ? QUuid() : listed.first().id;
    // The editor closes before the selection moves, so it never shows a note the search has
    // hidden.
    if (m_model.isEditorPresented()) {
        m_model.closeEditor();
    }
    m_model.setSelectedID(first);
}

void LibraryRootView::refreshList()
{
    // The grid and the message are never both visible. The message text is only rebuilt when it
    // will show.
    const bool empty = m_model.listed().isEmpty();
    if (empty) {
        m_empty->setText(m_model.emptyListMessage());
    }
    m_empty->setVisible(empty);
    m_grid->setVisible(!empty);
}

void LibraryRootView::refreshOverlay()
{
    // The editor only shows while the selected note still exists, so a note deleted from the store
    // closes its editor.
    const bool shown = m_model.isEditorPresented() && m_model.store()->note(m_model.selectedID()).has_value();
    // Store changes arrive on every edit; returning early when nothing changes avoids restarting
    // the transitions.
    if (shown == m_overlay->isVisibleTo(this)) {
        return;
    }
    // The grid lies behind the editor: no key reaches it while the editor shows.
    m_grid->setFocusPolicy(shown ? Qt::NoFocus : Qt::StrongFocus);
    if (shown) {
        // The content area only sizes its layers on resize, so the overlay takes the current size
        // here before showing.
        m_overlay->setGeometry(m_content->rect());
        m_overlay->show();
        m_overlay->raise();
        LibraryTransition::insert(m_overlay, m_reduceMotion);
    } else {
        // The editor held the focus: it goes back to the grid and its
        // selection, not on to the next control in the chain.
        const QWidget* focus = window()->focusWidget();
        // When no widget has focus, the focus is treated as if it were in the editor, so the grid
        // takes it back.
        const bool focusInEditor = !focus || m_overlay->isAncestorOf(focus);
        LibraryTransition::remove(m_overlay, m_reduceMotion);
        m_overlay->hide();
        // An empty listing hides the grid, and a hidden grid is not given focus.
        if (focusInEditor && m_grid->isVisibleTo(this)) {
            m_grid->setFocus(Qt::OtherFocusReason);
        }
    }
}

void LibraryRootView::refreshToast()
{
    // Three cases: no pending delete removes any toast; the same note keeps its toast; a different
    // note replaces it.
    const std::optional<Note>& pending = m_model.pendingDeleted();
    if (!pending) {
        if (m_toast) {
            LibraryTransition::remove(m_toast, m_reduceMotion);
            m_toast->hide();
            // m_toast is a QPointer, so clearing it here also keeps later calls from touching the
            // widget while deletion is deferred.
            m_toast->deleteLater();
            m_toast = nullptr;
        }
        m_toastNoteID = QUuid();
        return;
    }
    // Keeping the existing toast leaves its countdown running.
    if (m_toast && pending->id == m_toastNoteID) {
        return;
    }
    // A new delete gets a new toast with a full countdown.
    if (m_toast) {
        LibraryTransition::remove(m_toast, m_reduceMotion);
        m_toast->hide();
        m_toast->deleteLater();
    }
    m_toastNoteID = pending->id;
    m_toast = new LibraryUndoToast(m_reduceMotion, this);
    // Undo goes straight to the model. The model's pendingDeletedChanged signal then removes the
    // toast through this method.
    connect(m_toast, &LibraryUndoToast::undoRequested, &m_model, &LibraryModel::undoDelete);
    placeToast();
    m_toast->show();
    m_toast->raise();
    LibraryTransition::insert(m_toast, m_reduceMotion);
}

void LibraryRootView::placeToast()
{
    if (!m_toast) {
        return;
    }
    const QSize size = m_toast->sizeHint();
    // Centred horizontally and 36 above the bottom edge. Example: in an 800×600 view a 300×40
    // toast lands at x 250, y 600 − 36 − 40 = 524.
    m_toast->setGeometry(
        (width() - size.width()) / 2, height() - toastBottomGap - size.height(), size.width(), size.height());
}

void LibraryRootView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The backdrop fills the whole view. The children draw over it.
    LibraryMatrixBackground::paint(painter, QSizeF(size()));
}

void LibraryRootView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The toast is not one of the content layers, so it is placed again here whenever the view
    // resizes.
    placeToast();
}

void LibraryRootView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only a null selection is filled here; a note that has gone is left to the filter and search
    // handlers.
    selectFirstIfNone(false);
}

void LibraryRootView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Closing the editor first means its last edits can reach the model before the flush.
    m_model.closeEditor();
    m_model.flush();
}

} // namespace pindory
