#include "DeckContentView.h"
#include "DeckInputHandling.h"
#include "DeckLayout.h"
#include "DeckPanel.h"
#include "InputShape.h"
#include "ScreenCoordinates.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace pindory;

namespace {

bool onXcb()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void run(const QString& program, const QStringList& arguments)
{
    ASSERT_EQ(QProcess::execute(program, arguments), 0) << program.toStdString();
}

// Processes events until the condition holds or five seconds pass.
bool eventually(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(5000);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(10);
    }
    return true;
}

// Three cards on the right edge of a laptop, collapsed: only the pill and its
// slop, (184, 0, 20, 72) in the 204 x 176 panel's Qt coordinates, take clicks.
class CollapsedDeck : public DeckInputHandling {
public:
    DeckLayout layout = DeckLayout::make({0, 0, 1440, 900}, {0, 0, 1440, 875}, EdgeSide::right, 3, 3, 0, 200);
    QStringList calls;

    bool acceptsHit(const QPointF& point) override { return layout.acceptsHit(point, 0, false); }
    QList<Rect> hittableRects() override { return layout.hittableRects(0, false); }
    void pointerEntered() override { calls.append(QStringLiteral("entered")); }
    void pointerExited() override { calls.append(QStringLiteral("exited")); }
    bool handleMouseDown(const QPointF& point) override
    {
        calls.append(QStringLiteral("mouseDown %1,%2").arg(point.x()).arg(point.y()));
        return true;
    }
    void handleScroll(double) override {}
    void showPillMenu(const QPoint&) override {}
};

class PressCounter : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
};

// Clicks outside the deck's hittable rectangles reach the window below; clicks
// inside reach the deck; the pointer entering and leaving them is reported.
TEST(DeckPanelX11Test, ClicksPassThroughTheDeckOutsideItsHittableRectangles)
{
    if (!onXcb()) {
        GTEST_SKIP() << "needs the xcb platform";
    }
    // The pointer may still rest where an earlier run left it, on the pill.
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("1000"), QStringLiteral("900")});
    PressCounter below;
    below.setGeometry(100, 100, 300, 300);
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below));

    CollapsedDeck input;
    DeckPanel panel;
    panel.deckContent()->setInputHandler(&input);
    panel.setFrame(ScreenCoordinates::fromQt(QRectF(100, 100, 204, 176)));
    panel.orderFrontRegardless();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ASSERT_EQ(panel.geometry(), QRect(100, 100, 204, 176));

    ASSERT_TRUE(InputShape::isSupported());
    const std::optional<QList<QRect>> shape = InputShape::current(&panel);
    ASSERT_TRUE(shape.has_value());
    EXPECT_EQ(*shape, QList<QRect>{QRect(184, 0, 20, 72)});

    // Beside the pill, where the cards would be: the window below takes it.
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("150"), QStringLiteral("150"),
                                    QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(eventually([&] { return below.presses == 1; }));
    EXPECT_FALSE(input.calls.contains(QStringLiteral("entered")));

    // On the pill: the deck takes it, at the panel point (190, 146), and the
    // focused window keeps the focus.
    below.activateWindow();
    ASSERT_TRUE(eventually([&] { return below.isActiveWindow(); }));
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("290"), QStringLiteral("130"),
                                    QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(eventually([&] { return input.calls.contains(QStringLiteral("mouseDown 190,146")); }))
        << input.calls.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(below.presses, 1);
    EXPECT_TRUE(input.calls.contains(QStringLiteral("entered")));

    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("150"), QStringLiteral("150")});
    EXPECT_TRUE(eventually([&] { return input.calls.contains(QStringLiteral("exited")); }));
    EXPECT_FALSE(panel.isActiveWindow());
    EXPECT_TRUE(below.isActiveWindow());

    // Without a handler nothing of the panel takes clicks.
    panel.deckContent()->setInputHandler(nullptr);
    EXPECT_EQ(InputShape::current(&panel), QList<QRect>{});
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("290"), QStringLiteral("130"),
                                    QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(eventually([&] { return below.presses == 2; }));
}

} // namespace
