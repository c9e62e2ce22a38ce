// Prints what the database of the current session holds, as one JSON object,
// for the desktop trials: the notes with their decrypted bodies and the rows of
// the settings table. The store is opened as the program opens it, with the
// body key from the session's secret service; that leaves a database the
// program has made as it was. Without a database file the answer is
// {"database": false}, and no file or key is made.
//
//   pindory_desktop_checker
//   pindory_desktop_checker --hot-key-held
//       exits 0 when another client holds the grab of Ctrl+Alt+N on the X
//       server (the program has registered its hot keys), 1 when not.

#include "Clock.h"
#include "LibsecretStore.h"
#include "NoteStore.h"
#include "PindoryDatabase.h"

#include <QColor>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

using namespace pindory;

namespace {

const char* const settingKeys[] = {
    "edge",
    "fanMode",
    "keepOpen",
    "overFullscreen",
    "textSize",
    "font",
    "launchAtLogin",
    "showMenuBarTitle",
    "showSavedLabel",
    "defaultColor",
    "fanCardWidth",
    "lastColor",
    "lastPosX",
    "lastPosY",
    "lastWidth",
    "lastHeight",
    "lastDisplayID",
};

QJsonObject noteObject(const Note& note)
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), note.id.toString(QUuid::WithoutBraces).toUpper());
    object.insert(QStringLiteral("title"), note.title);
    object.insert(QStringLiteral("body"), note.body);
    object.insert(QStringLiteral("color"), NoteColors::rawValue(note.color));
    // The paper colour as the screen shows it, for the trials' pixel checks.
    object.insert(QStringLiteral("fill"), NoteColors::fill(note.color).name());
    object.insert(QStringLiteral("state"), NoteStates::rawValue(note.state));
    object.insert(QStringLiteral("pinned"), note.pinned);
    object.insert(QStringLiteral("sortOrder"), note.sortOrder);
    object.insert(
        QStringLiteral("frame"), QJsonArray { note.frame.x, note.frame.y, note.frame.width, note.frame.height });
    object.insert(QStringLiteral("displayID"), note.displayID);
    object.insert(QStringLiteral("createdAt"), note.createdAt);
    object.insert(QStringLiteral("updatedAt"), note.updatedAt);
    return object;
}

void print(const QJsonObject& object)
{
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact);
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    std::fputc('\n', stdout);
}

// Tries to grab Ctrl+Alt+N on the root window: BadAccess means another
// client holds it. A grab that succeeds is let go at once.
int hotKeyHeld()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 'n');
    int answer = 1;
    if (codes && codes[0] != XCB_NO_SYMBOL) {
        const uint16_t modifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
        xcb_generic_error_t* error = xcb_request_check(connection,
            xcb_grab_key_checked(connection, 0, root, modifiers, codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        if (error) {
            answer = error->error_code == XCB_ACCESS ? 0 : 2;
            std::free(error);
        } else {
            xcb_ungrab_key(connection, codes[0], root, modifiers);
            xcb_flush(connection);
        }
    }
    std::free(codes);
    xcb_key_symbols_free(symbols);
    xcb_disconnect(connection);
    return answer;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--hot-key-held") == 0) {
        return hotKeyHeld();
    }
    QCoreApplication application(argc, argv);
    QJsonObject answer;
    try {
        const QString database = PindoryDatabase::filePath();
        if (!QFileInfo::exists(database)) {
            answer.insert(QStringLiteral("database"), false);
            print(answer);
            return 0;
        }
        LibsecretStore secrets;
        NoteStore store(database, secrets, Clock::system());
        QJsonArray notes;
        for (const Note& note : store.notes()) {
            notes.append(noteObject(note));
        }
        QJsonObject settings;
        for (const char* key : settingKeys) {
            if (const std::optional<QString> value = store.setting(QLatin1String(key))) {
                settings.insert(QLatin1String(key), *value);
            }
        }
        answer.insert(QStringLiteral("database"), true);
        answer.insert(QStringLiteral("notes"), notes);
        answer.insert(QStringLiteral("settings"), settings);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pindory_desktop_checker: %s\n", error.what());
        return 2;
    }
    print(answer);
    return 0;
}
