/*
 * Paints a small desktop picture with the deck's pill on one screen edge, and animates the pill
 * between edges. All geometry is fixed in widget coordinates from the class constants. screenRect
 * insets the desktop, pillRect(edge) gives the rest position on each edge, and pillRect() shifts
 * that by how far m_pillCenterX has moved. setEdge changes m_edge at once and starts a
 * QVariantAnimation from the current centre to the new edge's centre. Each value the animation
 * emits updates m_pillCenterX and repaints.
 */
#include "DeckEdgePreview.h"

#include "SettingsStyle.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace pindory {

namespace {

constexpr double desktopRadius = 8;
constexpr double screenInset = 4;
constexpr double wallpaperRadius = 5;
constexpr double menuBarHeight = 10;
constexpr double menuDot = 3;
constexpr double pillRadius = 4;
constexpr double dashSize = 5;
constexpr double dashGap = 3;
constexpr int captionGap = 8;
constexpr double captionSize = 11;

// A cubic Bézier with control points (0.42, 0) and (0.58, 1) from (0, 0) to (1, 1): the usual
// ease-in-out curve.
QEasingCurve easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

// The pill's outline: square on the screen edge, rounded on the inner side.
QPainterPath pillPath(const QRectF& pill, EdgeSide edge)
{
    QPainterPath rounded;
    rounded.addRoundedRect(pill, pillRadius, pillRadius);
    QPainterPath square;
    // Uniting the rounded rectangle with a plain rectangle over the screen-side half squares off
    // the two corners on that side. For example, a left pill at x 4 with width 8 gets its square
    // half from x 4 to 8.
    const double half = pill.width() / 2;
    square.addRect(edge == EdgeSide::left ? QRectF(pill.left(), pill.top(), half, pill.height())
                                          : QRectF(pill.left() + half, pill.top(), half, pill.height()));
    return rounded.united(square);
}

} // namespace

DeckEdgePreview::DeckEdgePreview(EdgeSide edge, QList<NoteColor> dashColors, QWidget* parent)
    : QWidget(parent)
    , m_edge(edge)
    , m_dashColors(std::move(dashColors))
    , m_pillCenterX(pillCenterX(edge))
{
    // A fixed size policy, so layouts give the widget exactly its sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(
        m_edge == EdgeSide::left ? QStringLiteral("Deck on the left edge") : QStringLiteral("Deck on the right edge"));
    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(slideDurationMs);
    m_slide->setEasingCurve(easeInOut());
    // Each animation step moves only the drawn pill; m_edge already holds the target edge.
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_pillCenterX = value.toDouble();
        update();
    });
}

QRectF DeckEdgePreview::screenRect()
{
    // The 196 × 124 desktop inset by 4 on each side gives a screen from (4, 4) to (192, 120).
    return QRectF(0, 0, desktopWidth, desktopHeight).adjusted(screenInset, screenInset, -screenInset, -screenInset);
}

double DeckEdgePreview::pillCenterX(EdgeSide edge)
{
    const QRectF screen = screenRect();
    // With that screen, the pill's centre is 4 + 4 = 8 on the left and 192 − 4 = 188 on the right,
    // so the pill touches the screen edge.
    return edge == EdgeSide::left ? screen.left() + pillWidth / 2 : screen.right() - pillWidth / 2;
}

QRectF DeckEdgePreview::pillRect(EdgeSide edge)
{
    // The vertical centre is the screen's centre of 62 plus 6, which is 68. The pill therefore
    // spans y 40 to 96.
    const double centerY = screenRect().center().y() + 6;
    return QRectF(pillCenterX(edge) - pillWidth / 2, centerY - pillHeight / 2, pillWidth, pillHeight);
}

QRectF DeckEdgePreview::pillRect() const
{
    // Mid-slide, a centre of 98 heading to the right edge gives the right-edge rectangle shifted
    // by 98 − 188 = −90.
    return pillRect(m_edge).translated(m_pillCenterX - pillCenterX(m_edge), 0);
}

QString DeckEdgePreview::caption() const
{
    return m_edge == EdgeSide::left ? QStringLiteral("Left edge") : QStringLiteral("Right edge");
}

void DeckEdgePreview::setEdge(EdgeSide edge)
{
    if (edge == m_edge) {
        return;
    }
    m_edge = edge;
    setAccessibleName(
        edge == EdgeSide::left ? QStringLiteral("Deck on the left edge") : QStringLiteral("Deck on the right edge"));
    // The animation stops and restarts from the current centre, so a change made mid-slide turns
    // back from where the pill is instead of jumping.
    m_slide->stop();
    m_slide->setStartValue(m_pillCenterX);
    m_slide->setEndValue(pillCenterX(edge));
    m_slide->start();
    // Repaints at once so the caption shows the new edge without waiting for the first animation
    // step.
    update();
}

QSize DeckEdgePreview::sizeHint() const
{
    const QFontMetrics metrics(SettingsStyle::systemFont(captionSize));
    // The desktop's width; its height plus the caption gap plus one line of caption text.
    return { int(desktopWidth), int(desktopHeight) + captionGap + metrics.height() };
}

void DeckEdgePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF desktop(0, 0, desktopWidth, desktopHeight);
    QPainterPath desktopShape;
    desktopShape.addRoundedRect(desktop, desktopRadius, desktopRadius);
    // Everything up to the caption is clipped to the rounded desktop shape.
    painter.setClipPath(desktopShape);
    painter.fillPath(desktopShape, QColor::fromRgbF(0.11f, 0.11f, 0.11f));

    const QRectF screen = screenRect();
    QPainterPath wallpaper;
    wallpaper.addRoundedRect(screen, wallpaperRadius, wallpaperRadius);
    QLinearGradient gradient(screen.topLeft(), screen.bottomLeft());
    gradient.setColorAt(0, QColor::fromRgbF(0.557f, 0.722f, 0.847f));
    gradient.setColorAt(0.5, QColor::fromRgbF(0.788f, 0.863f, 0.91f));
    gradient.setColorAt(1, QColor::fromRgbF(0.843f, 0.788f, 0.659f));
    painter.fillPath(wallpaper, gradient);

    painter.save();
    // Intersecting with the wallpaper makes the menu bar's top corners follow its rounding.
    // restore then drops this narrower clip.
    painter.setClipPath(wallpaper, Qt::IntersectClip);
    const QRectF menuBar(screen.left(), screen.top(), screen.width(), menuBarHeight);
    painter.fillRect(menuBar, QColor(255, 255, 255, int(std::lround(255 * 0.55))));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, int(std::lround(255 * 0.35))));
    for (int dot = 0; dot < 3; ++dot) {
        // Dots start 5 from the left and sit 6 apart (3 wide plus a 3 gap): x 9, 15 and 21 for a
        // screen starting at 4.
        const double x = menuBar.left() + 5 + dot * (menuDot + 3);
        painter.drawEllipse(QRectF(x, menuBar.center().y() - menuDot / 2, menuDot, menuDot));
    }
    painter.restore();

    paintPill(painter, pillRect());

    // Clipping is turned off because the caption lies below the desktop shape.
    painter.setClipping(false);
    painter.setFont(SettingsStyle::systemFont(captionSize));
    painter.setPen(SettingsStyle::secondaryLabel());
    const QRectF captionRect(0, desktopHeight + captionGap, width(), height() - desktopHeight - captionGap);
    painter.drawText(captionRect, Qt::AlignHCenter | Qt::AlignTop, caption());
}

void DeckEdgePreview::paintPill(QPainter& painter, const QRectF& pill) const
{
    painter.fillPath(pillPath(pill, m_edge), QColor(0, 0, 0, int(std::lround(255 * 0.55))));
    const qsizetype count = m_dashColors.size();
    // The dashes and the gaps between them, centred on the pill. Five dashes give 5×5 + 4×3 = 37;
    // with no colours the height is 0 and only the pill is drawn.
    const double columnHeight = count * dashSize + std::max<qsizetype>(0, count - 1) * dashGap;
    double y = pill.center().y() - columnHeight / 2;
    painter.setPen(Qt::NoPen);
    for (const NoteColor color : m_dashColors) {
        painter.setBrush(NoteColors::fill(color));
        painter.drawRoundedRect(QRectF(pill.center().x() - dashSize / 2, y, dashSize, dashSize), 1, 1);
        y += dashSize + dashGap;
    }
}

} // namespace pindory
