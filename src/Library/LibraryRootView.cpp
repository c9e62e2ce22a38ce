#include "LibraryRootView.h"

#include "LibraryChrome.h"
#include "LibraryEditorOverlay.h"
#include "LibraryMatrixBackground.h"
#include "LibraryModel.h"
#include "Motion.h"
#include "LibraryToolbar.h"
#include "LibraryUndoToast.h"
#include "NoteStore.h"
#include "Workspace.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QVariantAnimation>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace pindory {

namespace {

// The content area: the list and, over it, the editor overlay, both filling it.
class ContentArea : public QWidget {
public:
    using QWidget::QWidget;
    QList<QWidget*> layers;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        for (QWidget* layer : std::as_const(layers)) {
            layer->setGeometry(rect());
        }
    }
};

// A picture of a widget that went away, fading out over the view.
class FadingSnapshot : public QWidget {
public:
    FadingSnapshot(const QPixmap& picture, QWidget* parent) : QWidget(parent), m_picture(picture)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setOpacity(double opacity)
    {
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        painter.drawPixmap(rect(), m_picture);
    }

private:
    QPixmap m_picture;
    double m_opacity = 1;
};

} // namespace

LibraryRootView::LibraryRootView(LibraryModel& model, LibraryGridColumns columns, ScreenCatalog& screens, Clock& clock,
                                 Workspace& workspace, QWidget* parent)
    : QWidget(parent), m_model(model), m_reduceMotion(workspace.reduceMotion())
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
    content->layers = {m_grid, m_empty, m_overlay};

    connect(&m_model, &LibraryModel::filteredNotesChanged, this, &LibraryRootView::refreshList);
    connect(&m_model, &LibraryModel::editorPresentedChanged, this, &LibraryRootView::refreshOverlay);
    connect(&m_model, &LibraryModel::selectedIDChanged, this, &LibraryRootView::refreshOverlay);
    connect(m_model.store().get(), &NoteStore::notesChanged, this, &LibraryRootView::refreshOverlay);
    connect(&m_model, &LibraryModel::pendingDeletedChanged, this, &LibraryRootView::refreshToast);
    connect(&m_model, &LibraryModel::filterChanged, this, [this] { selectFirstIfNone(true); });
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

void LibraryRootView::selectFirstIfNone(bool alsoWhenGone)
{
    const QUuid selected = m_model.selectedID();
    const bool missing = selected.isNull() || (alsoWhenGone && !m_model.store()->note(selected));
    if (!missing) {
        return;
    }
    const QList<Note> listed = m_model.filteredNotes();
    m_model.setSelectedID(listed.isEmpty() ? QUuid() : listed.first().id);
}

void LibraryRootView::refreshList()
{
    const bool empty = m_model.filteredNotes().isEmpty();
    if (empty) {
        m_empty->setText(m_model.emptyListMessage());
    }
    m_empty->setVisible(empty);
    m_grid->setVisible(!empty);
}

void LibraryRootView::refreshOverlay()
{
    const bool shown = m_model.isEditorPresented() && m_model.store()->note(m_model.selectedID()).has_value();
    if (shown == m_overlay->isVisibleTo(this)) {
        return;
    }
    if (shown) {
        m_overlay->setGeometry(m_content->rect());
        m_overlay->show();
        m_overlay->raise();
        // The card grows from 96 % as it fades in, unless motion is reduced.
        if (m_reduceMotion) {
            fadeIn(m_overlay);
        } else {
            fadeIn(m_overlay, [overlay = m_overlay](double progress) { overlay->setCardScale(0.96 + 0.04 * progress); });
        }
    } else {
        fadeOut(m_overlay);
        m_overlay->hide();
    }
}

void LibraryRootView::refreshToast()
{
    const std::optional<Note>& pending = m_model.pendingDeleted();
    if (!pending) {
        if (m_toast) {
            fadeOut(m_toast);
            m_toast->hide();
            m_toast->deleteLater();
            m_toast = nullptr;
        }
        m_toastNoteID = QUuid();
        return;
    }
    if (m_toast && pending->id == m_toastNoteID) {
        return;
    }
    // A new delete gets a new toast with a full countdown.
    if (m_toast) {
        fadeOut(m_toast);
        m_toast->hide();
        m_toast->deleteLater();
    }
    m_toastNoteID = pending->id;
    m_toast = new LibraryUndoToast([this] { m_model.undoDelete(); }, m_reduceMotion, this);
    placeToast();
    m_toast->show();
    m_toast->raise();
    fadeIn(m_toast);
}

void LibraryRootView::placeToast()
{
    if (!m_toast) {
        return;
    }
    const QSize size = m_toast->sizeHint();
    m_toast->setGeometry((width() - size.width()) / 2, height() - toastBottomGap - size.height(), size.width(),
                         size.height());
}

void LibraryRootView::fadeIn(QWidget* widget, std::function<void(double)> onProgress)
{
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    const Motion::Timing timing = Motion::timing(Motion::movement(m_reduceMotion));
    animation->setDuration(timing.durationMs);
    animation->setEasingCurve(timing.easing);
    if (onProgress) {
        onProgress(0);
        connect(animation, &QVariantAnimation::valueChanged, widget,
                [onProgress](const QVariant& value) { onProgress(value.toDouble()); });
    }
    // The effect goes once the widget is fully shown, so it costs nothing after.
    connect(animation, &QAbstractAnimation::finished, widget, [widget, onProgress] {
        widget->setGraphicsEffect(nullptr);
        if (onProgress) {
            onProgress(1);
        }
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void LibraryRootView::fadeOut(QWidget* widget)
{
    if (!widget->isVisible() || widget->size().isEmpty()) {
        return;
    }
    auto* snapshot = new FadingSnapshot(widget->grab(), widget->parentWidget());
    snapshot->setGeometry(widget->geometry());
    snapshot->show();
    snapshot->raise();
    auto* animation = new QVariantAnimation(snapshot);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    const Motion::Timing timing = Motion::timing(Motion::movement(m_reduceMotion));
    animation->setDuration(timing.durationMs);
    animation->setEasingCurve(timing.easing);
    connect(animation, &QVariantAnimation::valueChanged, snapshot,
            [snapshot](const QVariant& value) { snapshot->setOpacity(value.toDouble()); });
    connect(animation, &QAbstractAnimation::finished, snapshot, &QObject::deleteLater);
    animation->start();
}

void LibraryRootView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    LibraryMatrixBackground::paint(painter, QSizeF(size()));
}

void LibraryRootView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeToast();
}

void LibraryRootView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    selectFirstIfNone(false);
}

void LibraryRootView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_model.closeEditor();
    m_model.flush();
}

} // namespace pindory
