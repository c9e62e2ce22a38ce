/*
 * Builds the undo toast as a label and a ghost button in one row, paints a countdown bar along its
 * bottom, and keeps a Shadow sibling on the parent stacked just under it. Every move, resize, show
 * and hide re-places the shadow. A QVariantAnimation drives m_drain from 1 to 0 over periodSeconds
 * and repaints on each step. Key presses reach routeEvent through the shared EventRouter, and the
 * destructor removes the toast from the router again.
 */
#include "LibraryUndoToast.h"

#include "DropShadow.h"
#include "EventRouter.h"
#include "LibraryChrome.h"
#include "LibraryGhostButton.h"
#include "LibraryStyle.h"
#include "RoundedBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pindory {

// The toast's shadow, on the toast's parent just beneath the toast.
class LibraryUndoToast::Shadow : public QWidget {
public:
    explicit Shadow(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The shadow widget is the toast grown by shadowMargin on each side, so shrinking its rect
        // back by that margin gives the toast's own rect.
        const QRectF toast = QRectF(rect()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
        DropShadow::paint(painter, toast, cornerRadius, 20, 0.4, 8);
    }
};

LibraryUndoToast::LibraryUndoToast(bool reduceMotion, QWidget* parent)
    : QWidget(parent)
    , m_reduceMotion(reduceMotion)
{
    setObjectName(QStringLiteral("undoToast"));
    auto* row = new QHBoxLayout(this);
    // The extra 6 at the bottom leaves room for the countdown bar.
    row->setContentsMargins(14, 10, 14, 10 + 6);
    row->setSpacing(14);
    auto* label = new QLabel(QStringLiteral("Note deleted"), this);
    label->setFont(LibraryStyle::font(12.5, QFont::Medium));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, LibraryChrome::ink());
    label->setPalette(palette);
    row->addWidget(label, 0, Qt::AlignVCenter);
    LibraryGhostButton::Look look { LibraryChrome::amberInk(), LibraryChrome::amber(),
        LibraryStyle::font(12, QFont::Bold), 10, 5, 8 };
    m_undo = new LibraryGhostButton(QStringLiteral("Undo"), look, this);
    m_undo->setObjectName(QStringLiteral("undoButton"));
    connect(m_undo, &QAbstractButton::clicked, this, &LibraryUndoToast::undoRequested);
    row->addWidget(m_undo, 0, Qt::AlignVCenter);
    // Ctrl+Z anywhere in the window while the toast shows.
    // Ctrl+Z in the toast's window undoes, ahead of the window's own keys.
    EventRouter::shared().add(this, this, EventRouter::toastPriority,
        [this](QObject* watched, QEvent* event) { return routeEvent(watched, event); });

    // Seconds become milliseconds: 10 s runs for 10000 ms.
    m_drainAnimation.setDuration(static_cast<int>(periodSeconds * 1000));
    m_drainAnimation.setEasingCurve(QEasingCurve::Linear);
    connect(&m_drainAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_drain = value.toDouble();
        update();
    });
    // Without a parent there is no shadow, and placeShadow then does nothing.
    if (parent) {
        m_shadow = new Shadow(parent);
    }
    adjustSize();
    restartCountdown();
}

LibraryUndoToast::~LibraryUndoToast()
{
    EventRouter::shared().remove(this);
    // The shadow belongs to the parent, so the toast deletes it here; the QPointer is null if the
    // parent has already deleted it.
    delete m_shadow;
}

bool LibraryUndoToast::routeEvent(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !isVisible() || !watched->isWidgetType()
        || static_cast<QWidget*>(watched)->window() != window()) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only these four modifiers count, so Ctrl+Shift+Z does not undo.
    const Qt::KeyboardModifiers held
        = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (key->key() == Qt::Key_Z && held == Qt::ControlModifier) {
        // Clicking the button goes through its clicked signal, the same path as a mouse press.
        // Returning true keeps the key from reaching the window.
        m_undo->click();
        return true;
    }
    return false;
}

void LibraryUndoToast::placeShadow()
{
    if (!m_shadow) {
        return;
    }
    m_shadow->setGeometry(geometry().adjusted(-shadowMargin, -shadowMargin, shadowMargin, shadowMargin));
    m_shadow->stackUnder(this);
    // The shadow mirrors the toast's visibility, so it hides when the toast hides.
    m_shadow->setVisible(isVisible());
}

void LibraryUndoToast::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    placeShadow();
}

void LibraryUndoToast::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeShadow();
}

void LibraryUndoToast::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeShadow();
}

void LibraryUndoToast::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    placeShadow();
}

void LibraryUndoToast::restartCountdown()
{
    m_drainAnimation.stop();
    m_drain = 1;
    // With reduce motion the bar is not drawn at all.
    if (m_reduceMotion) {
        m_drain = 0;
    } else {
        m_drainAnimation.setStartValue(1.0);
        m_drainAnimation.setEndValue(0.0);
        m_drainAnimation.start();
    }
    update();
}

void LibraryUndoToast::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF toast(rect());
    RoundedBox::paint(painter, toast, cornerRadius, LibraryChrome::toastFill(), LibraryChrome::hair());
    if (m_drain > 0) {
        // The bar is inset 10 on each side, sits 4 above the bottom, is 2 high and is anchored at
        // the left. For example, a 300-wide toast at drain 0.5 shows a bar 140 wide.
        const double full = toast.width() - 20;
        const QRectF bar(toast.left() + 10, toast.bottom() - 4 - 2, full * m_drain, 2);
        QPainterPath capsule;
        capsule.addRoundedRect(bar, 1, 1);
        painter.fillPath(capsule, LibraryChrome::amber());
    }
}

} // namespace pindory
