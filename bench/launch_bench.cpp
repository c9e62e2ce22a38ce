// Launching the program, from exec to the first map of its deck panel, against
// a bare Qt program built beside it (bench/floor/launch_floor.cpp) that takes
// the body key from the secret store, reads and decrypts every note of the
// same database with sqlite3 and OpenSSL, and maps one window. Both are timed
// the same way: the X server's MapNotify of the child's first top-level window,
// seen through xcb. Needs an X server and a secret service without a window
// manager, so it runs inside scripts/session:
//
//   scripts/session build/bench/launch_bench
//
// Also a new note from the global hot key, from the press (sent through the X
// test extension) to the map of its window, against a bare Qt program that
// grabs the same key and INSERTs and COMMITs one row before it maps a window
// (bench/floor/hotkey_floor.cpp).

#include "BundleInfo.h"
#include "CryptoBox.h"
#include "LibsecretStore.h"
#include "NoteRecord.h"
#include "PindoryDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/Transaction.h>

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utility>

using namespace pindory;

namespace {

// A data home holding a database of `count` notes with 1 KiB bodies, kept
// aside and copied in before each launch: a launch with no active note adds
// one, and each launch then starts from the same file.
struct DataHome {
    QTemporaryDir dir;
    QString pristine;
    QString database;

    explicit DataHome(int count)
    {
        database = dir.path() + QStringLiteral("/Pindory/pindory.sqlite");
        LibsecretStore secrets;
        const CryptoBox crypto(secrets, BundleInfo::current().identifier);
        {
            auto db = PindoryDatabase::open(database);
            SQLite::Transaction transaction(db->connection());
            for (int i = 0; i < count; ++i) {
                Note note;
                note.id = QUuid::createUuid();
                note.title = QStringLiteral("Note %1").arg(i);
                note.body = QStringLiteral("- [ ] line %1 of a note body\n")
                                .arg(i, 4, 10, QLatin1Char('0'))
                                .repeated(32)
                                .left(1024);
                note.tags = { QStringLiteral("work"), QStringLiteral("ideas") };
                note.sortOrder = -i;
                note.frame = Rect { 100, 200, 280, 360 };
                note.displayID = QStringLiteral("0");
                note.createdAt = 1'700'000'000.0 + i;
                note.updatedAt = note.createdAt;
                NoteRecord::fromNote(note, crypto).save(db->connection());
            }
            transaction.commit();
            db->connection().exec("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        pristine = dir.filePath(QStringLiteral("pristine.sqlite"));
        QFile::remove(pristine);
        if (!QFile::copy(database, pristine)) {
            throw std::runtime_error("cannot keep the database aside");
        }
    }

    void restore() const
    {
        for (const char* suffix : { "", "-wal", "-shm" }) {
            QFile::remove(database + QLatin1String(suffix));
        }
        QFile::remove(QFileInfo(database).dir().filePath(QStringLiteral("pindory.lock")));
        if (!QFile::copy(pristine, database)) {
            throw std::runtime_error("cannot restore the database");
        }
    }
};

DataHome& dataHome(int count)
{
    static std::map<int, std::unique_ptr<DataHome>> homes;
    auto& entry = homes[count];
    if (!entry) {
        entry = std::make_unique<DataHome>(count);
    }
    return *entry;
}

double nowMilliseconds()
{
    timespec time {};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<double>(time.tv_sec) * 1000.0 + static_cast<double>(time.tv_nsec) / 1e6;
}

// Watches the root window for maps of top-level windows.
class MapWatcher {
public:
    MapWatcher()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection)) {
            throw std::runtime_error("no X server (run inside scripts/session)");
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_WM_PID";
        auto* reply
            = xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
        m_pidAtom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        xcb_flush(m_connection);
    }
    ~MapWatcher() { xcb_disconnect(m_connection); }
    MapWatcher(const MapWatcher&) = delete;
    MapWatcher& operator=(const MapWatcher&) = delete;

    // Starts the program and returns the milliseconds from just before its
    // exec to the first map of one of its windows; the program is then ended.
    double launch(const char* program, const std::string& argument, const QByteArray& dataHome)
    {
        drain();
        const double begun = nowMilliseconds();
        const pid_t child = start(program, argument, dataHome);
        const double mapped = waitForMap(child, begun);
        stop(child);
        return mapped;
    }

    // Starts the program with its data under dataHome.
    static pid_t start(const char* program, const std::string& argument, const QByteArray& dataHome)
    {
        const pid_t child = fork();
        if (child == 0) {
            setenv("XDG_DATA_HOME", dataHome.constData(), 1);
            if (argument.empty()) {
                execl(program, program, static_cast<char*>(nullptr));
            } else {
                execl(program, program, argument.c_str(), static_cast<char*>(nullptr));
            }
            _exit(127);
        }
        return child;
    }

    // The milliseconds from start to the next map of a window of the child,
    // or -1 when the connection ends first.
    double waitForMap(pid_t child, double start)
    {
        double mapped = -1;
        while (mapped < 0) {
            xcb_generic_event_t* event = xcb_wait_for_event(m_connection);
            if (!event) {
                break;
            }
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (ownerPid(map->window) == child) {
                    mapped = nowMilliseconds() - start;
                }
            }
            std::free(event);
        }
        return mapped;
    }

    // Presses and releases Ctrl+Alt+N through the X test extension, as a
    // keyboard would, and returns the time of the press.
    double pressNewNoteKey()
    {
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_connection);
        const auto code = [&](xcb_keysym_t keysym) {
            xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
            const xcb_keycode_t first = codes ? codes[0] : 0;
            std::free(codes);
            return first;
        };
        // Control_L, Alt_L, n.
        const xcb_keycode_t keys[] = { code(0xffe3), code(0xffe9), code(0x6e) };
        xcb_key_symbols_free(symbols);
        drain();
        const double pressed = nowMilliseconds();
        for (const xcb_keycode_t key : keys) {
            xcb_test_fake_input(m_connection, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, m_root, 0, 0, 0);
        }
        for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
            xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, *key, XCB_CURRENT_TIME, m_root, 0, 0, 0);
        }
        xcb_flush(m_connection);
        return pressed;
    }

    static void stop(pid_t child)
    {
        kill(child, SIGTERM);
        for (int i = 0; i < 500; ++i) {
            if (waitpid(child, nullptr, WNOHANG) == child) {
                return;
            }
            usleep(10'000);
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }

private:
    pid_t ownerPid(xcb_window_t window) const
    {
        auto* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        pid_t pid = -1;
        if (reply && xcb_get_property_value_length(reply) == 4) {
            pid = static_cast<pid_t>(*static_cast<const uint32_t*>(xcb_get_property_value(reply)));
        }
        std::free(reply);
        return pid;
    }

    void drain()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            std::free(event);
        }
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
};

// The program built beside this benchmark, or another build of it named by
// PINDORY_LAUNCH_PROGRAM (to compare two builds on one machine).
const char* programPath()
{
    const char* other = std::getenv("PINDORY_LAUNCH_PROGRAM");
    return other && *other ? other : PINDORY_PROGRAM;
}

struct Summary {
    double program = 0;
    double floor = 0;
};
std::map<int, Summary> summaries;

// Each iteration runs the program once and the bare program once (runOnce
// returns their milliseconds, negative for one that mapped nothing); reports
// the means of both and their ratio.
template <typename RunOnce>
std::optional<Summary> sideBySide(benchmark::State& state, const char* failure, RunOnce&& runOnce)
{
    double programTotal = 0;
    double floorTotal = 0;
    for (auto _ : state) {
        const auto [program, floor] = runOnce();
        if (program < 0 || floor < 0) {
            state.SkipWithError(failure);
            return std::nullopt;
        }
        programTotal += program;
        floorTotal += floor;
        state.SetIterationTime((program + floor) / 1000.0);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["pindory_ms"] = programTotal / iterations;
    state.counters["floor_ms"] = floorTotal / iterations;
    state.counters["ratio"] = programTotal / floorTotal;
    return Summary { programTotal / iterations, floorTotal / iterations };
}

// Each iteration launches the program once and the bare program once, on the
// same freshly copied database, and adds up both times.
void LaunchToDeckMapped(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const DataHome& home = dataHome(count);
    static MapWatcher watcher;
    const QByteArray homePath = QFile::encodeName(home.dir.path());
    const std::string database = QFile::encodeName(home.database).toStdString();
    const std::optional<Summary> summary = sideBySide(state, "a program ended before it mapped a window", [&] {
        home.restore();
        const double program = watcher.launch(programPath(), std::string(), homePath);
        home.restore();
        return std::pair(program, watcher.launch(LAUNCH_FLOOR_PROGRAM, database, homePath));
    });
    if (summary) {
        summaries[count] = *summary;
    }
}
BENCHMARK(LaunchToDeckMapped)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The mean milliseconds from a press of the new-note hot key to the map of a
// window of the program, over `presses` presses each made at rest; -1 when
// the program mapped nothing.
double meanPressToMap(MapWatcher& watcher, pid_t child, int presses)
{
    double total = 0;
    for (int i = 0; i < presses; ++i) {
        const double pressed = watcher.pressNewNoteKey();
        const double mapped = watcher.waitForMap(child, pressed);
        if (mapped < 0) {
            return -1;
        }
        total += mapped;
        // The window settles and the program comes to rest.
        usleep(200'000);
    }
    return total / presses;
}

// Starts the program, waits until it has mapped its first window and grabbed
// its keys, presses the hot key, and ends it.
double hotKeySession(MapWatcher& watcher, const char* program, const std::string& argument, const QByteArray& dataHome)
{
    const pid_t child = MapWatcher::start(program, argument, dataHome);
    double result = -1;
    if (watcher.waitForMap(child, nowMilliseconds()) >= 0) {
        usleep(700'000);
        result = meanPressToMap(watcher, child, 10);
    }
    MapWatcher::stop(child);
    return result;
}

Summary hotKeySummary;

// A new note from the global hot key, from the press to the map of its
// window, against a bare Qt program that grabs the same key and at each press
// INSERTs and COMMITs one row and maps one window
// (bench/floor/hotkey_floor.cpp). The program runs on a database of 100 notes.
void HotKeyToNoteMapped(benchmark::State& state)
{
    const DataHome& home = dataHome(100);
    static MapWatcher watcher;
    const QByteArray homePath = QFile::encodeName(home.dir.path());
    const QString floorDatabase = home.dir.filePath(QStringLiteral("floor.sqlite"));
    const std::optional<Summary> summary = sideBySide(state, "a program mapped no window for the hot key", [&] {
        home.restore();
        const double program = hotKeySession(watcher, programPath(), std::string(), homePath);
        for (const char* suffix : { "", "-wal", "-shm" }) {
            QFile::remove(floorDatabase + QLatin1String(suffix));
        }
        return std::pair(program,
            hotKeySession(watcher, HOTKEY_FLOOR_PROGRAM, QFile::encodeName(floorDatabase).toStdString(), homePath));
    });
    if (summary) {
        hotKeySummary = *summary;
    }
}
BENCHMARK(HotKeyToNoteMapped)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "launch_bench needs an X server: run it inside scripts/session\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [count, summary] : summaries) {
        std::printf("launch %5d notes: pindory %8.2f ms, bare Qt window + read %8.2f ms, ratio %.2f (goal <= 1.50)\n",
            count, summary.program, summary.floor, summary.program / summary.floor);
    }
    if (hotKeySummary.floor > 0) {
        std::printf("hot key to note window: pindory %8.2f ms, bare Qt grab + insert + commit + window %8.2f ms, "
                    "ratio %.2f (goal <= 1.50)\n",
            hotKeySummary.program, hotKeySummary.floor, hotKeySummary.program / hotKeySummary.floor);
    }
    return 0;
}
