/*
 * Animates a widget in or out by driving a presence value from 0 to 1, or from 1 to 0, through a
 * MotionValue. Each value becomes an opacity and a scale through lookAt. An insertion draws the
 * live widget through a TransitionEffect, and a removal draws a TransitionPicture grabbed from the
 * widget on its parent. Both widgets carry a property that points back at the transition, so of()
 * finds a running one and insert or remove finish it first. When the value arrives, apply marks
 * the transition done, drops the effect or the picture, and emits finished.
 */
#include "LibraryTransition.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace pindory {

namespace {

// Read by of(). The destructor clears it only on a widget where it still names this transition.
const char* const transitionProperty = "pindoryLibraryTransition";

// Translating to the centre, scaling and translating back keeps the centre fixed: at scale 0.96 a
// 100-wide rect loses 2 on each side. The look's opacity multiplies the painter's own opacity.
template <typename Draw>
void paintScaled(QPainter& painter, const QRectF& bounds, const LibraryTransition::Look& look, Draw draw)
{
    if (look.opacity <= 0) {
        return;
    }
    painter.save();
    painter.setOpacity(painter.opacity() * look.opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = bounds.center();
    painter.translate(centre);
    painter.scale(look.scale, look.scale);
    painter.translate(-centre);
    draw();
    painter.restore();
}

// Draws a live widget at the transition's look.
class TransitionEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;
    LibraryTransition::Look look;

protected:
    void draw(QPainter* painter) override
    {
        // At the default look the source draws directly, with no pixmap round trip.
        if (look == LibraryTransition::Look {}) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        if (picture.isNull()) {
            return;
        }
        paintScaled(
            *painter, sourceBoundingRect(Qt::LogicalCoordinates), look, [&] { painter->drawPixmap(offset, picture); });
    }
};

// A picture of a widget that went away, drawn where it stood.
class TransitionPicture : public QWidget {
public:
    TransitionPicture(const QPixmap& picture, QWidget* parent)
        : QWidget(parent)
        , m_picture(picture)
    {
        setObjectName(QStringLiteral("libraryTransitionPicture"));
        // Clicks pass through the fading picture to whatever lies beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    LibraryTransition::Look look;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintScaled(painter, QRectF(rect()), look, [&] { painter.drawPixmap(rect(), m_picture); });
    }

private:
    QPixmap m_picture;
};

} // namespace

// Scale runs linearly from hiddenScale to 1: presence 0.5 gives 0.96 + 0.04 × 0.5 = 0.98.
LibraryTransition::Look LibraryTransition::lookAt(double presence, bool reduceMotion)
{
    return { presence, reduceMotion ? 1.0 : hiddenScale + (1 - hiddenScale) * presence };
}

LibraryTransition::LibraryTransition(QWidget* view, QWidget* source, bool insertion, bool reduceMotion)
    : QObject(view)
    , m_view(view)
    , m_source(source)
    , m_insertion(insertion)
    , m_reduceMotion(reduceMotion)
    , m_presence(insertion ? 0.0 : 1.0)
{
    connect(&m_presence, &MotionValue::valueChanged, this, [this](double presence) { apply(presence); });
    m_source->setProperty(transitionProperty, QVariant::fromValue<QObject*>(this));
    // For an insertion the view and the source are one widget, so it is tagged once.
    if (view != source) {
        view->setProperty(transitionProperty, QVariant::fromValue<QObject*>(this));
    }
}

LibraryTransition::~LibraryTransition()
{
    // Either widget may already be gone, or a newer transition may have retagged it.
    for (QWidget* widget : { m_source.data(), m_view.data() }) {
        if (widget && widget->property(transitionProperty).value<QObject*>() == this) {
            widget->setProperty(transitionProperty, QVariant());
        }
    }
}

LibraryTransition* LibraryTransition::of(const QWidget* widget)
{
    if (!widget) {
        return nullptr;
    }
    auto* transition = qobject_cast<LibraryTransition*>(widget->property(transitionProperty).value<QObject*>());
    // A transition that has arrived but still waits for deletion counts as none.
    return transition && !transition->m_done ? transition : nullptr;
}

LibraryTransition* LibraryTransition::insert(QWidget* widget, bool reduceMotion)
{
    if (LibraryTransition* running = of(widget)) {
        running->finish();
    }
    auto* transition = new LibraryTransition(widget, widget, true, reduceMotion);
    auto* effect = new TransitionEffect(widget);
    widget->setGraphicsEffect(effect);
    // Applying presence 0 first means the first paint is already faded and shrunk.
    transition->apply(0);
    transition->m_presence.animateTo(1, Motion::movement(reduceMotion));
    return transition;
}

LibraryTransition* LibraryTransition::remove(QWidget* widget, bool reduceMotion)
{
    if (LibraryTransition* running = of(widget)) {
        running->finish();
    }
    if (!widget->isVisible() || widget->size().isEmpty() || !widget->parentWidget()) {
        return nullptr;
    }
    auto* picture = new TransitionPicture(widget->grab(), widget->parentWidget());
    picture->setGeometry(widget->geometry());
    picture->show();
    picture->raise();
    auto* transition = new LibraryTransition(picture, widget, false, reduceMotion);
    transition->apply(1);
    transition->m_presence.animateTo(0, Motion::movement(reduceMotion));
    return transition;
}

void LibraryTransition::setPresence(double presence)
{
    m_presence.setValue(presence);
}

void LibraryTransition::finish()
{
    m_presence.setValue(m_insertion ? 1.0 : 0.0);
    apply(presence());
}

void LibraryTransition::apply(double presence)
{
    if (m_done || !m_view) {
        return;
    }
    const Look shown = lookAt(presence, m_reduceMotion);
    if (m_insertion) {
        if (auto* effect = dynamic_cast<TransitionEffect*>(m_view->graphicsEffect())) {
            effect->look = shown;
            effect->update();
        }
    } else {
        static_cast<TransitionPicture*>(m_view.data())->look = shown;
        m_view->update();
    }
    // A value past the end counts as arrived too.
    const bool arrived = m_insertion ? presence >= 1 : presence <= 0;
    if (!arrived) {
        return;
    }
    m_done = true;
    if (m_insertion) {
        // Fully there: the widget draws itself again, at no cost.
        m_view->setGraphicsEffect(nullptr);
        deleteLater();
    } else {
        // The transition is parented to the picture, so it is deleted along with it.
        m_view->hide();
        m_view->deleteLater();
    }
    Q_EMIT finished();
}

} // namespace pindory
