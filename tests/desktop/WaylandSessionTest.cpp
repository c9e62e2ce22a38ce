// The program on a Wayland session: a headless weston with XWayland stands in
// for the desktop. Started there, the program runs on X11 through XWayland and
// maps its deck panel at the right edge; without XWayland it refuses to start
// with one line.
#include "FakeDesktopPortal.h"
#include "PortalGlobalShortcutService.h"
#include "X11Atoms.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr int screenWidth = 1440;
constexpr int screenHeight = 900;

const QString program = QStringLiteral(PINDORY_BINARY_DIR "/pindory");

// Polls the condition (processing events) until it holds or the time is up.
bool eventually(const std::function<bool()>& condition, int timeoutMs = 30000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(20);
    }
    return true;
}

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> Reply<T> reply(T* value)
{
    return Reply<T>(value, &std::free);
}

// A headless weston with XWayland in a private runtime directory. weston
// starts the client of its [autolaunch] section with DISPLAY set to its
// XWayland server; that client writes the name down for the test.
class HeadlessWeston {
public:
    bool start(const QString& root)
    {
        m_runtime = root + QStringLiteral("/run");
        QDir().mkpath(m_runtime);
        QFile::setPermissions(m_runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString displayFile = root + QStringLiteral("/xwayland-display");
        const QString announce = root + QStringLiteral("/announce");
        QFile script(announce);
        if (!script.open(QIODevice::WriteOnly)) {
            return false;
        }
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$DISPLAY\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
                         .arg(displayFile)
                         .toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString config = root + QStringLiteral("/weston.ini");
        QFile ini(config);
        if (!ini.open(QIODevice::WriteOnly)) {
            return false;
        }
        ini.write(QStringLiteral("[shell]\npanel-position=none\n[autolaunch]\npath=%1\n").arg(announce).toUtf8());
        ini.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" }) {
            environment.remove(QLatin1String(name));
        }
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        m_weston.setProcessEnvironment(environment);
        m_weston.setProcessChannelMode(QProcess::MergedChannels);
        m_weston.setStandardOutputFile(root + QStringLiteral("/weston.out"));
        m_weston.start(QStringLiteral("weston"),
            { QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--xwayland"),
                QStringLiteral("--socket=") + socket(), QStringLiteral("--width=%1").arg(screenWidth),
                QStringLiteral("--height=%1").arg(screenHeight), QStringLiteral("--config=") + config,
                QStringLiteral("--log=") + root + QStringLiteral("/weston.log") });
        if (!m_weston.waitForStarted(10000)) {
            return false;
        }
        if (!eventually([&] { return QFileInfo::exists(displayFile) || m_weston.state() == QProcess::NotRunning; })) {
            return false;
        }
        QFile file(displayFile);
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        m_xDisplay = QString::fromUtf8(file.readAll()).trimmed();
        return !m_xDisplay.isEmpty();
    }

    ~HeadlessWeston()
    {
        if (m_weston.state() != QProcess::NotRunning) {
            m_weston.terminate();
            if (!m_weston.waitForFinished(10000)) {
                m_weston.kill();
                m_weston.waitForFinished(5000);
            }
        }
    }

    QString socket() const { return QStringLiteral("pindory-wayland"); }
    QString runtimeDirectory() const { return m_runtime; }
    QString xDisplay() const { return m_xDisplay; }

private:
    QProcess m_weston;
    QString m_runtime;
    QString m_xDisplay;
};

// The program's environment on the Wayland session: the desktop's variables,
// no platform chosen, and its own home.
QProcessEnvironment programEnvironment(const QString& root)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/home/.local/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/home/.config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/home/.cache"));
    return environment;
}

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// What the X server knows of one of the program's windows.
struct XWindow {
    xcb_window_t id = 0;
    bool viewable = false;
    // The position the program asked for (WM_NORMAL_HINTS), and its size.
    std::optional<QPoint> requestedPosition;
    QSize size;
    // The input shape; none when the whole window takes input.
    std::optional<QList<QRect>> inputShape;
};

class XServer {
public:
    explicit XServer(const QString& display)
        : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        if (xcb_connection_has_error(m_connection) == 0) {
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        }
    }
    ~XServer() { xcb_disconnect(m_connection); }

    bool connected() const { return m_root != 0; }

    QSize rootSize()
    {
        auto geometry = reply(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_root), nullptr));
        return geometry ? QSize(geometry->width, geometry->height) : QSize();
    }

    // Every window of the process, at any depth (window managers reparent).
    QList<XWindow> windowsOf(qint64 pid)
    {
        QList<XWindow> result;
        collect(m_root, static_cast<quint32>(pid), result);
        return result;
    }

private:
    xcb_atom_t atom(const char* name) { return pindory::X11Atoms::intern(m_connection, name); }

    void collect(xcb_window_t window, quint32 pid, QList<XWindow>& result)
    {
        auto tree = reply(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
        if (!tree) {
            return;
        }
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            if (const std::optional<XWindow> found = describe(children[i], pid)) {
                result.append(*found);
            }
            collect(children[i], pid, result);
        }
    }

    std::optional<XWindow> describe(xcb_window_t window, quint32 pid)
    {
        auto property = reply(xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (!property || xcb_get_property_value_length(property.get()) != 4
            || *static_cast<const quint32*>(xcb_get_property_value(property.get())) != pid) {
            return std::nullopt;
        }
        XWindow result;
        result.id = window;
        auto attributes = reply(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
        result.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        auto geometry = reply(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
        if (geometry) {
            result.size = QSize(geometry->width, geometry->height);
        }
        // WM_NORMAL_HINTS: flags, then the position the client asks for.
        constexpr quint32 userPosition = 1u << 0;
        constexpr quint32 programPosition = 1u << 2;
        auto hints = reply(xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
            nullptr));
        if (hints && xcb_get_property_value_length(hints.get()) >= 12) {
            const auto* values = static_cast<const qint32*>(xcb_get_property_value(hints.get()));
            if (static_cast<quint32>(values[0]) & (userPosition | programPosition)) {
                result.requestedPosition = QPoint(values[1], values[2]);
            }
        }
        auto shape = reply(xcb_shape_get_rectangles_reply(
            m_connection, xcb_shape_get_rectangles(m_connection, window, XCB_SHAPE_SK_INPUT), nullptr));
        if (shape) {
            QList<QRect> rectangles;
            const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(shape.get());
            for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(shape.get()); ++i) {
                rectangles.append(QRect(r[i].x, r[i].y, r[i].width, r[i].height));
            }
            if (rectangles != QList<QRect> { QRect(QPoint(0, 0), result.size) }) {
                result.inputShape = rectangles;
            }
        }
        return result;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
};

QString describe(const QList<XWindow>& windows)
{
    QStringList lines;
    for (const XWindow& w : windows) {
        lines.append(QStringLiteral("0x%1 viewable=%2 size=%3x%4 asked=%5")
                         .arg(w.id, 0, 16)
                         .arg(w.viewable)
                         .arg(w.size.width())
                         .arg(w.size.height())
                         .arg(w.requestedPosition
                                 ? QStringLiteral("%1,%2").arg(w.requestedPosition->x()).arg(w.requestedPosition->y())
                                 : QStringLiteral("-")));
    }
    return lines.join(QLatin1Char('\n'));
}

bool westonInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("Xwayland")).isEmpty();
}

// Starts the program on the compositor's session, as the desktop would.
void startOn(const HeadlessWeston& weston, const QString& root, QProcess& pindory)
{
    QProcessEnvironment environment = programEnvironment(root);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), weston.runtimeDirectory());
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), weston.socket());
    environment.insert(QStringLiteral("DISPLAY"), weston.xDisplay());
    pindory.setProcessEnvironment(environment);
    pindory.setProcessChannelMode(QProcess::MergedChannels);
    pindory.start(program, {});
    ASSERT_TRUE(pindory.waitForStarted(10000));
}

// The deck: a mapped window of the program that asks for a place whose right
// side is the screen's right edge.
std::optional<XWindow> deckOf(const QList<XWindow>& windows)
{
    for (const XWindow& w : windows) {
        if (w.viewable && w.requestedPosition && w.requestedPosition->x() + w.size.width() == screenWidth) {
            return w;
        }
    }
    return std::nullopt;
}

qsizetype viewableCount(const QList<XWindow>& windows)
{
    return std::count_if(windows.cbegin(), windows.cend(), [](const XWindow& w) { return w.viewable; });
}

QStringList methods(const QList<pindory::FakeDesktopPortal::Call>& calls)
{
    QStringList result;
    for (const auto& call : calls) {
        result.append(call.method);
    }
    return result;
}

} // namespace

// Started on a Wayland session with XWayland and no platform chosen, the
// program runs on X11: its windows live on the XWayland server. The deck
// panel is mapped there with the size of a collapsed pill, asks for the right
// edge of the screen, and takes input only on its pill (the X Shape input
// region works through XWayland).
TEST(WaylandSessionTest, RunsThroughXWaylandAndMapsItsDeckAtTheRightEdge)
{
    if (!westonInstalled()) {
        GTEST_SKIP() << "needs weston and Xwayland (scripts/bootstrap installs them)";
    }
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    HeadlessWeston weston;
    ASSERT_TRUE(weston.start(root.path())) << "weston did not announce its XWayland display";
    QProcess pindory;
    startOn(weston, root.path(), pindory);

    XServer x(weston.xDisplay());
    ASSERT_TRUE(x.connected());
    ASSERT_EQ(x.rootSize(), QSize(screenWidth, screenHeight));

    std::optional<XWindow> deck;
    const bool mapped = eventually([&] {
        deck = deckOf(x.windowsOf(pindory.processId()));
        return deck.has_value() || pindory.state() == QProcess::NotRunning;
    });
    ASSERT_TRUE(mapped && deck) << describe(x.windowsOf(pindory.processId())).toStdString() << "\n"
                                << pindory.readAll().toStdString();

    // A collapsed deck: narrow, shorter than the screen, inside it.
    EXPECT_LT(deck->size.width(), screenWidth / 4);
    EXPECT_LT(deck->size.height(), screenHeight);
    EXPECT_GE(deck->requestedPosition->y(), 0);
    EXPECT_LE(deck->requestedPosition->y() + deck->size.height(), screenHeight);
    // Input only where the pill is: at the panel's right side.
    ASSERT_TRUE(deck->inputShape.has_value());
    ASSERT_FALSE(deck->inputShape->isEmpty());
    for (const QRect& r : std::as_const(*deck->inputShape)) {
        EXPECT_EQ(r.right(), deck->size.width() - 1);
        EXPECT_LT(r.width(), deck->size.width());
    }

    stop(pindory);
    EXPECT_EQ(pindory.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pindory.exitCode(), 0);
}

// Where the session bus has the desktop portal's global shortcuts, the program
// binds its three hot keys there in one session; an activation of the
// new-note shortcut opens a new note window, and quitting closes the session.
TEST(WaylandSessionTest, TakesItsHotKeysFromTheDesktopPortal)
{
    if (!westonInstalled()) {
        GTEST_SKIP() << "needs weston and Xwayland (scripts/bootstrap installs them)";
    }
    pindory::FakeDesktopPortal portal(true, pindory::PortalGlobalShortcutService::desktopService());
    ASSERT_TRUE(portal.ownsService()) << "another desktop portal runs on this session bus";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    HeadlessWeston weston;
    ASSERT_TRUE(weston.start(root.path())) << "weston did not announce its XWayland display";
    QProcess pindory;
    startOn(weston, root.path(), pindory);
    XServer x(weston.xDisplay());
    ASSERT_TRUE(x.connected());

    const bool bound = eventually([&] {
        return methods(portal.calls()).contains(QStringLiteral("BindShortcuts"))
            || pindory.state() == QProcess::NotRunning;
    });
    ASSERT_TRUE(bound) << pindory.readAll().toStdString();
    ASSERT_EQ(
        methods(portal.calls()), (QStringList { QStringLiteral("CreateSession"), QStringLiteral("BindShortcuts") }));
    const auto shortcuts = portal.calls().at(1).shortcuts;
    ASSERT_EQ(shortcuts.size(), 3);
    EXPECT_EQ(shortcuts[0].id, QStringLiteral("new-note"));
    EXPECT_EQ(shortcuts[0].preferredTrigger, QStringLiteral("CTRL+ALT+n"));

    ASSERT_TRUE(eventually([&] { return deckOf(x.windowsOf(pindory.processId())).has_value(); }));
    const qsizetype before = viewableCount(x.windowsOf(pindory.processId()));
    portal.activate(QStringLiteral("new-note"), portal.sessionHandle());
    EXPECT_TRUE(eventually([&] { return viewableCount(x.windowsOf(pindory.processId())) == before + 1; }))
        << describe(x.windowsOf(pindory.processId())).toStdString();

    stop(pindory);
    EXPECT_EQ(pindory.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pindory.exitCode(), 0);
    // Quitting tears the hot keys down, which closes the portal session.
    EXPECT_TRUE(eventually([&] { return methods(portal.calls()).contains(QStringLiteral("Close")); }));
    EXPECT_EQ(methods(portal.calls()).count(QStringLiteral("Close")), 1)
        << methods(portal.calls()).join(QLatin1Char(' ')).toStdString() << "\n"
        << pindory.readAll().toStdString();
}

// On a Wayland session without XWayland the program exits at once, unsuccessful,
// with one line that says it needs XWayland.
TEST(WaylandSessionTest, WithoutXWaylandItExitsWithOneLine)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QProcess pindory;
    QProcessEnvironment environment = programEnvironment(root.path());
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-nowhere"));
    pindory.setProcessEnvironment(environment);
    pindory.start(program, {});
    ASSERT_TRUE(pindory.waitForFinished(30000));
    EXPECT_EQ(pindory.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pindory.exitCode(), 1);
    EXPECT_EQ(pindory.readAllStandardError().toStdString(),
        "Pindory needs XWayland: this Wayland session has no X server (DISPLAY is not set).\n");
    EXPECT_TRUE(pindory.readAllStandardOutput().isEmpty());
    // Nothing was created for it.
    EXPECT_FALSE(QFileInfo::exists(root.path() + QStringLiteral("/home/.local/share")));
}
