// The yardstick of the hot-key figure of bench/launch_bench: a bare Qt program
// that does only what any new note from a global hot key must do. It grabs
// Ctrl+Alt+N on the root window, maps one window to say it is ready, and at
// each press INSERTs and COMMITs one row into the database named by its
// argument (write-ahead log, full sync: one sync per commit, as the notes
// program keeps its database) and maps one new window.

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include <sqlite3.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr xcb_keysym_t keysymN = 0x6e;

class HotKey final : public QAbstractNativeEventFilter {
public:
    HotKey(xcb_keycode_t key, sqlite3* db)
        : m_key(key)
        , m_db(db)
    {
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS
            || reinterpret_cast<const xcb_key_press_event_t*>(event)->detail != m_key) {
            return false;
        }
        if (sqlite3_exec(m_db, "INSERT INTO notes (body) VALUES ('a new note')", nullptr, nullptr, nullptr)
            != SQLITE_OK) {
            std::fprintf(stderr, "hotkey_floor: %s\n", sqlite3_errmsg(m_db));
        }
        auto* window = new QWidget;
        window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        window->resize(280, 360);
        window->show();
        return true;
    }

private:
    xcb_keycode_t m_key;
    sqlite3* m_db;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: hotkey_floor <database>\n");
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(argv[1], &db) != SQLITE_OK
        || sqlite3_exec(db,
               "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; "
               "CREATE TABLE IF NOT EXISTS notes (id INTEGER PRIMARY KEY, body TEXT NOT NULL)",
               nullptr, nullptr, nullptr)
            != SQLITE_OK) {
        std::fprintf(stderr, "hotkey_floor: cannot open %s\n", argv[1]);
        return 1;
    }
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        std::fprintf(stderr, "hotkey_floor needs X11\n");
        return 1;
    }
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysymN);
    const xcb_keycode_t key = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_grab_key(
        connection, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_flush(connection);

    HotKey hotKey(key, db);
    app.installNativeEventFilter(&hotKey);
    QWidget ready;
    ready.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    ready.resize(40, 400);
    ready.show();
    const int status = QApplication::exec();
    sqlite3_close(db);
    return status;
}
