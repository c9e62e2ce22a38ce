#include "DeckContentView.h"
#include "DeckHostingView.h"
#include "DeckInputHandling.h"
#include "DeckLayout.h"
#include "DeckPanel.h"
#include "FloatingWindow.h"
#include "FullScreenMonitor.h"
#include "InputShape.h"
#include "PointerMonitor.h"
#include "ScreenCoordinates.h"
#include "X11Atoms.h"
#include "X11FullScreenMonitor.h"
#include "X11PointerMonitor.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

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
    DeckLayout layout = DeckLayout::make({ 0, 0, 1440, 900 }, { 0, 0, 1440, 875 }, EdgeSide::right, 3, 3, 0, 200);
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
    void handleScroll(double) override { }
    void showPillMenu(const QPoint&) override { }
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
// inside reach the deck; the pointer entering and leaving the panel's whole
// frame is reported, also where the panel lets clicks through.
TEST(DeckPanelX11Test, ClicksPassThroughTheDeckOutsideItsHittableRectangles)
{
    if (!onXcb()) {
        GTEST_SKIP() << "needs the xcb platform";
    }
    // The pointer may still rest where an earlier run left it, on the pill.
    run(QStringLiteral("xdotool"), { QStringLiteral("mousemove"), QStringLiteral("1000"), QStringLiteral("900") });
    PressCounter below;
    below.setGeometry(100, 100, 300, 300);
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below));

    CollapsedDeck input;
    DeckPanel panel;
    panel.deckContent()->setPointerMonitor(X11PointerMonitor::system());
    panel.setFullScreenMonitor(X11FullScreenMonitor::system());
    panel.deckContent()->setInputHandler(&input);
    panel.setFrame(ScreenCoordinates::fromQt(QRectF(100, 100, 204, 176)));
    panel.orderFrontRegardless();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ASSERT_EQ(panel.geometry(), QRect(100, 100, 204, 176));

    ASSERT_TRUE(InputShape::isSupported());
    const std::optional<QList<QRect>> shape = InputShape::current(&panel);
    ASSERT_TRUE(shape.has_value());
    EXPECT_EQ(*shape, QList<QRect> { QRect(184, 0, 20, 72) });

    // Beside the pill, where the cards would be: the window below takes the
    // click, and the pointer is over the deck. (The last step is the device's
    // own motion, as a user's mouse makes: a pointer put somewhere by a
    // program is found only while the deck polls, that is while the pointer
    // is over it or it is fanned.)
    run(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QStringLiteral("149"), QStringLiteral("149"),
            QStringLiteral("mousemove_relative"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("click"),
            QStringLiteral("1") });
    EXPECT_TRUE(eventually([&] { return below.presses == 1; }));
    EXPECT_TRUE(eventually([&] { return input.calls.contains(QStringLiteral("entered")); }));

    // On the pill: the deck takes it, at the panel point (190, 146), and the
    // focused window keeps the focus.
    below.activateWindow();
    ASSERT_TRUE(eventually([&] { return below.isActiveWindow(); }));
    run(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QStringLiteral("290"), QStringLiteral("130"), QStringLiteral("click"),
            QStringLiteral("1") });
    EXPECT_TRUE(eventually([&] { return input.calls.contains(QStringLiteral("mouseDown 190,146")); }))
        << input.calls.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(below.presses, 1);

    // Back beside the pill the pointer is still over the deck; out of the
    // frame it has left, once.
    run(QStringLiteral("xdotool"), { QStringLiteral("mousemove"), QStringLiteral("150"), QStringLiteral("150") });
    run(QStringLiteral("xdotool"), { QStringLiteral("mousemove"), QStringLiteral("103"), QStringLiteral("270") });
    run(QStringLiteral("xdotool"), { QStringLiteral("mousemove"), QStringLiteral("99"), QStringLiteral("270") });
    EXPECT_TRUE(eventually([&] { return input.calls.contains(QStringLiteral("exited")); }));
    EXPECT_EQ(input.calls,
        (QStringList { QStringLiteral("entered"), QStringLiteral("mouseDown 190,146"), QStringLiteral("exited") }));
    EXPECT_FALSE(panel.isActiveWindow());
    EXPECT_TRUE(below.isActiveWindow());

    // Without a handler nothing of the panel takes clicks.
    panel.deckContent()->setInputHandler(nullptr);
    EXPECT_EQ(InputShape::current(&panel), QList<QRect> {});
    run(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QStringLiteral("290"), QStringLiteral("130"), QStringLiteral("click"),
            QStringLiteral("1") });
    EXPECT_TRUE(eventually([&] { return below.presses == 2; }));
}

// A window manager for one test: openbox, started on the test's X server and
// stopped (and waited for) at the end, so the other tests see none.
class WindowManager {
public:
    WindowManager()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") });
    }
    ~WindowManager()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// Another program's window on its own X connection, painted in one colour by
// the server: full-screen on the monitor of the point it is placed at, or an
// ordinary 200 x 200 window there.
class OtherProgramWindow {
public:
    OtherProgramWindow(xcb_connection_t* connection, uint32_t colour, bool fullScreen, QPoint at = { 1500, 500 })
        : m_connection(connection)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_window = xcb_generate_id(m_connection);
        const uint32_t values[] = { colour };
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, int16_t(at.x()), int16_t(at.y()), 200,
            200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
        // WM_NORMAL_HINTS: the position is the program's (PPosition, PSize).
        uint32_t hints[18] = { 1u << 2 | 1u << 3, uint32_t(at.x()), uint32_t(at.y()), 200, 200 };
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NORMAL_HINTS,
            XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        if (fullScreen) {
            const xcb_atom_t state = atom("_NET_WM_STATE_FULLSCREEN");
            xcb_change_property(
                m_connection, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &state);
        }
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    ~OtherProgramWindow()
    {
        xcb_destroy_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    uint32_t id() const { return m_window; }

    // Asks for the window to be mapped again.
    void remap()
    {
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }

    // Asks the window manager to activate (and raise) the window, as a pager would.
    void activate()
    {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = m_window;
        message.type = atom("_NET_ACTIVE_WINDOW");
        message.data.data32[0] = 2;
        xcb_send_event(m_connection, 0, m_root,
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&message));
        xcb_flush(m_connection);
    }

private:
    xcb_atom_t atom(const char* name) const { return X11Atoms::intern(m_connection, name); }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
};

// The 32-bit values of a property of the root window.
std::vector<uint32_t> rootProperties(xcb_connection_t* connection, xcb_atom_t property, xcb_atom_t type)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, root, property, type, 0, 1024), nullptr),
        &std::free);
    std::vector<uint32_t> values;
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        values.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
    }
    return values;
}

// The first 32-bit value of a property of the root window, or 0.
uint32_t rootProperty(xcb_connection_t* connection, xcb_atom_t property, xcb_atom_t type)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, root, property, type, 0, 1), nullptr),
        &std::free);
    return reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 4
        ? *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()))
        : 0;
}

// The colour the screen shows at a point (0xRRGGBB).
uint32_t shownColour(xcb_connection_t* connection, int x, int y)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    ReplyPtr<xcb_get_image_reply_t> reply(
        xcb_get_image_reply(connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(x), int16_t(y), 1, 1, ~0u), nullptr),
        &std::free);
    if (!reply || xcb_get_image_data_length(reply.get()) < 4) {
        return 0xFFFFFFFF;
    }
    uint32_t pixel = 0;
    memcpy(&pixel, xcb_get_image_data(reply.get()), 4);
    return pixel & 0xFFFFFF;
}

// A deck's whole panel painted in one opaque colour, so the screen tells
// whether it is in front.
class SolidPanel : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0xFF, 0, 0)); }
};

// With "show over full-screen windows" on, the deck stays above another
// program's active full-screen window on its monitor, also when the window
// manager raises that window again; with it off the window covers the deck.
// A full-screen window on the other monitor leaves the deck as it is: an
// ordinary window kept above the others, as without any full-screen window.
TEST(DeckPanelX11Test, TheFullScreenPreferenceDecidesWhetherAFullScreenWindowCoversTheDeck)
{
    if (!onXcb()) {
        GTEST_SKIP() << "needs the xcb platform";
    }
    // The deck is on monitor A (0, 0, 1440 x 900); monitor B (1440, 0, 1920 x 1080) is beside it.
    ASSERT_EQ(QGuiApplication::screens().size(), 2) << "the X server shows monitors A and B";
    const QRect monitorB(1440, 0, 1920, 1080);
    using Stacking = FloatingWindow::FullScreenStacking;
    constexpr uint32_t red = 0xFF0000;
    constexpr uint32_t green = 0x00FF00;
    constexpr uint32_t blue = 0x0000FF;

    // The test's own connection stands for the other program and the eye.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> other(xcb_connect(nullptr, nullptr), &xcb_disconnect);
    ASSERT_EQ(xcb_connection_has_error(other.get()), 0);
    const xcb_atom_t supportingCheck = X11Atoms::intern(other.get(), "_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t activeWindow = X11Atoms::intern(other.get(), "_NET_ACTIVE_WINDOW");
    auto active = [&] { return rootProperty(other.get(), activeWindow, XCB_ATOM_WINDOW); };

    WindowManager manager;
    ASSERT_TRUE(eventually([&] { return rootProperty(other.get(), supportingCheck, XCB_ATOM_WINDOW) != 0; }))
        << "openbox did not start";
    // A map request made while the window manager starts may be lost: map a
    // window of the other program until the window manager manages it.
    OtherProgramWindow elsewhere(other.get(), blue, false);
    const xcb_atom_t clientList = X11Atoms::intern(other.get(), "_NET_CLIENT_LIST");
    const QDeadlineTimer managing(20000);
    for (;;) {
        const QDeadlineTimer retry(500);
        bool managed = false;
        while (!managed && !retry.hasExpired()) {
            const std::vector<uint32_t> clients = rootProperties(other.get(), clientList, XCB_ATOM_WINDOW);
            managed = std::find(clients.begin(), clients.end(), elsewhere.id()) != clients.end();
            QTest::qWait(10);
        }
        if (managed) {
            break;
        }
        ASSERT_FALSE(managing.hasExpired()) << "openbox manages no window";
        elsewhere.remap();
    }

    CollapsedDeck input;
    DeckPanel panel;
    panel.deckContent()->setPointerMonitor(X11PointerMonitor::system());
    panel.setFullScreenMonitor(X11FullScreenMonitor::system());
    auto* solid = new SolidPanel;
    panel.deckContent()->installHosting(new DeckHostingView(solid));
    panel.deckContent()->setInputHandler(&input);
    panel.setFrame(ScreenCoordinates::fromQt(QRectF(100, 100, 204, 176)));
    panel.setCollectionBehavior(DeckPanel::CollectionBehavior::fullScreen);
    panel.orderFrontRegardless();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ASSERT_TRUE(eventually([&] { return shownColour(other.get(), 202, 188) == red; }));
    EXPECT_EQ(panel.fullScreenStacking(), Stacking::ordinary);

    // Full screen on B: the deck on A stays an ordinary window in front.
    auto fullScreen = std::make_unique<OtherProgramWindow>(other.get(), green, true);
    ASSERT_TRUE(eventually([&] { return active() == fullScreen->id(); }));
    ASSERT_TRUE(eventually([&] { return shownColour(other.get(), 3000, 1000) == green; }))
        << "the window did not fill monitor B";
    ASSERT_TRUE(eventually([&] { return X11FullScreenMonitor::system()->fullScreenFrames().contains(monitorB); }));
    for (const bool overFullScreen : { false, true }) {
        SCOPED_TRACE(overFullScreen ? "B full screen, over full screen" : "B full screen, not over full screen");
        panel.setCollectionBehavior(DeckPanel::collectionBehavior(overFullScreen));
        QCoreApplication::processEvents();
        EXPECT_EQ(panel.fullScreenStacking(), Stacking::ordinary);
        EXPECT_EQ(shownColour(other.get(), 202, 188), red);
        EXPECT_NE(shownColour(other.get(), 1000, 800), green) << "the window on B covers A";
    }
    fullScreen.reset();

    // Full screen on A, the deck's monitor.
    fullScreen = std::make_unique<OtherProgramWindow>(other.get(), green, true, QPoint(500, 300));
    ASSERT_TRUE(eventually([&] { return active() == fullScreen->id(); }));
    ASSERT_TRUE(eventually([&] { return shownColour(other.get(), 1000, 800) == green; }))
        << "the window did not fill monitor A";

    const struct {
        bool overFullScreen;
        uint32_t shown;
        Stacking stacking;
    } cases[] = {
        { true, red, Stacking::above },
        { false, green, Stacking::below },
        { true, red, Stacking::above },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.overFullScreen ? "over full screen" : "not over full screen");
        panel.setCollectionBehavior(DeckPanel::collectionBehavior(c.overFullScreen));
        // The user goes to another window and back to the full-screen one,
        // which the window manager raises to the top again.
        for (OtherProgramWindow* window : { &elsewhere, fullScreen.get() }) {
            window->activate();
            ASSERT_TRUE(eventually([&] { return active() == window->id(); }));
        }
        EXPECT_TRUE(eventually([&] { return shownColour(other.get(), 202, 188) == c.shown; }))
            << std::hex << shownColour(other.get(), 202, 188);
        EXPECT_EQ(panel.fullScreenStacking(), c.stacking);
        EXPECT_EQ(panel.geometry(), QRect(100, 100, 204, 176));
        EXPECT_EQ(InputShape::current(&panel), QList<QRect> { QRect(184, 0, 20, 72) });
    }

    // Without the full-screen window the deck is an ordinary floating window again.
    fullScreen.reset();
    EXPECT_TRUE(eventually([&] { return panel.fullScreenStacking() == Stacking::ordinary; }));
    EXPECT_TRUE(eventually([&] { return shownColour(other.get(), 202, 188) == red; }));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(panel.windowFlags().testFlag(Qt::X11BypassWindowManagerHint));
    panel.orderOut();
}

} // namespace
