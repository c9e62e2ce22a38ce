#include "AllNotesWindowController.h"
#include "AppSettings.h"
#include "ApplicationIdentity.h"
#include "BundleInfo.h"
#include "DataSettingsPane.h"
#include "FakeLoginItemService.h"
#include "FakeNoteOpening.h"
#include "FakeScreenCatalog.h"
#include "FakeSecretStore.h"
#include "FakeWorkspace.h"
#include "LibraryFilter.h"
#include "ManualClock.h"
#include "NoteStore.h"
#include "SettingsWindowController.h"
#include "X11Atoms.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QTest>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pindory::test {
namespace {

template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

QByteArray propertyBytes(xcb_connection_t* connection, xcb_window_t window, const char* name, xcb_atom_t type)
{
    ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, window, X11Atoms::intern(connection, name), type, 0, 1024), nullptr),
        &std::free);
    if (!reply || reply->type != type) {
        return {};
    }
    return QByteArray(
        static_cast<const char*>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
}

std::optional<uint32_t> cardinal(xcb_connection_t* connection, xcb_window_t window, const char* name)
{
    const QByteArray bytes = propertyBytes(connection, window, name, XCB_ATOM_CARDINAL);
    if (bytes.size() < 4) {
        return std::nullopt;
    }
    uint32_t value = 0;
    memcpy(&value, bytes.constData(), 4);
    return value;
}

void setCardinal(xcb_connection_t* connection, xcb_window_t window, const char* name, uint32_t value)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, X11Atoms::intern(connection, name),
        XCB_ATOM_CARDINAL, 32, 1, &value);
    xcb_flush(connection);
}

// The title a window manager reads: _NET_WM_NAME, else WM_NAME.
QString titleOf(xcb_connection_t* connection, QWidget* window)
{
    const auto id = xcb_window_t(window->winId());
    const QByteArray utf8 = propertyBytes(connection, id, "_NET_WM_NAME", X11Atoms::intern(connection, "UTF8_STRING"));
    if (!utf8.isEmpty()) {
        return QString::fromUtf8(utf8);
    }
    return QString::fromLatin1(propertyBytes(connection, id, "WM_NAME", XCB_ATOM_STRING));
}

// The two utility windows over an in-memory store, with the program's own
// application identity, on the session's X server.
class UtilityWindowsX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->connection()) {
            GTEST_SKIP() << "needs the xcb platform";
        }
        connection = x11->connection();
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        ApplicationIdentity::apply(BundleInfo::current());
        store = std::make_shared<NoteStore>(NoteStore::inMemory, secrets, clock);
        settings = std::make_shared<AppSettings>(store, loginItems);
        settingsWindow = std::make_unique<SettingsWindowController>(settings, workspace);
        allNotes = std::make_unique<AllNotesWindowController>(store, settings, &opener, screens, clock, workspace);
    }

    void TearDown() override
    {
        allNotes.reset();
        settingsWindow.reset();
        if (connection) {
            xcb_delete_property(connection, root, X11Atoms::intern(connection, "_NET_CURRENT_DESKTOP"));
            xcb_delete_property(connection, root, X11Atoms::intern(connection, "_NET_NUMBER_OF_DESKTOPS"));
            xcb_flush(connection);
        }
    }

    QNativeInterface::QX11Application* x11 = nullptr;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    ManualClock clock;
    FakeSecretStore secrets;
    FakeLoginItemService loginItems;
    FakeWorkspace workspace;
    FakeScreenCatalog screens;
    FakeNoteOpening opener;
    std::shared_ptr<NoteStore> store;
    std::shared_ptr<AppSettings> settings;
    std::unique_ptr<SettingsWindowController> settingsWindow;
    std::unique_ptr<AllNotesWindowController> allNotes;
};

TEST_F(UtilityWindowsX11Test, TitlesAreExactlyTheWindowsOwnWithoutTheApplicationName)
{
    settingsWindow->present();
    allNotes->reveal();
    const std::unique_ptr<QMessageBox> alert = DataSettingsPane::makeResetAlert(settingsWindow->window());
    alert->show();
    QCoreApplication::processEvents();

    EXPECT_EQ(titleOf(connection, settingsWindow->window()).toStdString(), "Pindory Settings");
    EXPECT_EQ(titleOf(connection, allNotes->window()).toStdString(), "All Notes");
    EXPECT_EQ(titleOf(connection, alert.get()).toStdString(), "Reset settings?");
    // The name is kept where the program shows it: the desktop entry and
    // windows without a title of their own.
    EXPECT_EQ(QGuiApplication::applicationName(), BundleInfo::current().name);
    EXPECT_EQ(QGuiApplication::desktopFileName(), BundleInfo::current().identifier);
    alert->hide();
}

// Listens, as a window manager would, for the requests clients send to the
// root window, on a connection of its own.
class RootListener {
public:
    RootListener()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        roundTrip(m_connection);
    }
    ~RootListener() { xcb_disconnect(m_connection); }

    // The desktops asked for the window since the last call, in order. The
    // sender's requests are all processed before its round trip returns.
    std::vector<uint32_t> desktopRequests(xcb_connection_t* sender, xcb_window_t window)
    {
        roundTrip(sender);
        roundTrip(m_connection);
        const xcb_atom_t desktop = X11Atoms::intern(m_connection, "_NET_WM_DESKTOP");
        std::vector<uint32_t> desktops;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                if (message->window == window && message->type == desktop) {
                    desktops.push_back(message->data.data32[0]);
                }
            }
            std::free(event);
        }
        return desktops;
    }

private:
    static void roundTrip(xcb_connection_t* connection)
    {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

// The settings window and All Notes come to the desktop the user is on: a
// hidden window is mapped there, a shown one is moved there before it is
// raised, instead of the user being taken to where the window was last.
TEST_F(UtilityWindowsX11Test, OpeningBringsTheWindowToTheCurrentDesktop)
{
    setCardinal(connection, root, "_NET_NUMBER_OF_DESKTOPS", 4);
    const struct {
        const char* name;
        QWidget* window;
        std::function<void()> open;
    } windows[] = {
        { "settings", settingsWindow->window(), [this] { settingsWindow->present(); } },
        { "all notes", allNotes->window(), [this] { allNotes->reveal(); } },
        { "archive", allNotes->window(), [this] { allNotes->reveal(LibraryFilter::archived); } },
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        RootListener listener;
        // Closing a window destroys its native window; each show has its own.
        auto id = [&w] { return xcb_window_t(w.window->winId()); };
        w.window->hide();

        // Hidden: mapped on the current desktop.
        setCardinal(connection, root, "_NET_CURRENT_DESKTOP", 1);
        w.open();
        EXPECT_TRUE(w.window->isVisible());
        EXPECT_EQ(cardinal(connection, id(), "_NET_WM_DESKTOP"), std::optional<uint32_t>(1));

        // Shown on desktop 1 while the user went to desktop 2: moved to 2.
        listener.desktopRequests(connection, id());
        setCardinal(connection, root, "_NET_CURRENT_DESKTOP", 2);
        w.open();
        EXPECT_EQ(listener.desktopRequests(connection, id()), std::vector<uint32_t> { 2 });

        // Closed, then opened from desktop 3: mapped there.
        w.window->close();
        setCardinal(connection, root, "_NET_CURRENT_DESKTOP", 3);
        w.open();
        EXPECT_EQ(cardinal(connection, id(), "_NET_WM_DESKTOP"), std::optional<uint32_t>(3));
    }
}

} // namespace
} // namespace pindory::test
