// The All Notes window against a bare case-insensitive QString::contains loop
// over the same notes: one keystroke in the search (query change to the grid
// ready to paint), clearing the search, and opening the window on the full
// list; and the memory the open window adds to the idle program. Also one
// wheel step over the grid against repainting the same viewport once without
// the grid's bookkeeping. Runs on Qt's offscreen platform.

#include "AllNotesWindowController.h"
#include "AppSettings.h"
#include "CryptoBox.h"
#include "DesktopWorkspace.h"
#include "LibraryCardGrid.h"
#include "LibraryModel.h"
#include "LibraryRootView.h"
#include "LibraryStickyCard.h"
#include "LoginItemService.h"
#include "NoteRecord.h"
#include "NoteStore.h"
#include "PindoryDatabase.h"
#include "QtScreenCatalog.h"
#include "SecretStore.h"
#include "Workspace.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <SQLiteCpp/Transaction.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

using namespace pindory;

namespace {

class FixedKeyStore : public SecretStore {
public:
    static QByteArray key() { return QCryptographicHash::hash("pindory bench key", QCryptographicHash::Sha256); }
    Result copyMatching(const QString&, const QString&) override { return { statusSuccess, true, key() }; }
    int add(const QString&, const QString&, const QByteArray&) override { return statusDuplicateItem; }
};

class NoLoginItems : public LoginItemService {
public:
    Status status() override { return Status::notRegistered; }
    bool switchedOffByUser() override { return false; }
    bool registerItem() override { return true; }
    bool unregisterItem() override { return true; }
};

// Words the bodies are made of; the typed query is among them, in some notes only.
const char* const words[] = {
    "apple",
    "river",
    "stone",
    "paper",
    "window",
    "coffee",
    "planet",
    "yellow",
    "meeting",
    "ticket",
    "monday",
    "orange",
    "pencil",
    "market",
    "letter",
    "summer",
    "bridge",
    "forest",
    "silver",
    "travel",
    "dinner",
    "garage",
    "doctor",
    "butter",
    "camera",
    "school",
    "spring",
    "winter",
    "rocket",
    "basket",
};
constexpr int wordCount = static_cast<int>(sizeof words / sizeof words[0]);
// Typed one letter at a time; "garden" is in every seventh note.
const QString typed = QStringLiteral("garden");
// Found in no note: the bare loop then reads every title and body to the end.
const QString nowhere = QStringLiteral("zqxjv");

// A data home with a database of `count` notes with 1 KiB bodies.
struct Library {
    QTemporaryDir dir;

    explicit Library(int count)
    {
        FixedKeyStore secrets;
        const CryptoBox crypto(secrets);
        auto database = PindoryDatabase::open(path());
        SQLite::Transaction transaction(database->connection());
        quint32 seed = 12345;
        const auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<int>(seed >> 8);
        };
        for (int i = 0; i < count; ++i) {
            Note note;
            note.id = QUuid::createUuid();
            note.title = QStringLiteral("Note %1 %2").arg(i).arg(QLatin1String(words[next() % wordCount]));
            QString body;
            while (body.size() < 1024) {
                body += QLatin1String(words[next() % wordCount]);
                body += (next() % 8 == 0) ? QLatin1Char('\n') : QLatin1Char(' ');
                if (i % 7 == 0 && body.size() > 900 && !body.contains(typed)) {
                    body += typed + QLatin1Char(' ');
                }
            }
            note.body = body.left(1024);
            note.tags = { QLatin1String(words[next() % wordCount]), QLatin1String(words[next() % wordCount]) };
            note.color = NoteColors::allCases.at(static_cast<size_t>(i % 7));
            note.sortOrder = -i;
            note.frame = Rect { 100, 200, 280, 360 };
            note.displayID = QStringLiteral("0");
            note.createdAt = 1'700'000'000.0 + i;
            note.updatedAt = note.createdAt + (next() % 100000);
            NoteRecord::fromNote(note, crypto).save(database->connection());
        }
        transaction.commit();
    }

    QString path() const { return dir.path() + QStringLiteral("/Pindory/pindory.sqlite"); }
};

// The program with a store of `count` notes open, as it idles before the
// library is first opened.
struct Program {
    FixedKeyStore secrets;
    NoLoginItems loginItems;
    QtScreenCatalog screens;
    std::shared_ptr<NoteStore> store;
    std::shared_ptr<AppSettings> settings;

    explicit Program(const Library& files)
    {
        store = std::make_shared<NoteStore>(files.path(), secrets, Clock::system());
        settings = std::make_shared<AppSettings>(store, loginItems);
    }

    std::unique_ptr<AllNotesWindowController> openLibrary()
    {
        auto controller = std::make_unique<AllNotesWindowController>(
            store, settings, nullptr, screens, Clock::system(), DesktopWorkspace::system());
        controller->reveal();
        readyToPaint();
        return controller;
    }

    // Everything but the painting itself: pending layouts and deletions done.
    static void readyToPaint()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

std::map<int, std::unique_ptr<Library>>& libraries()
{
    static std::map<int, std::unique_ptr<Library>> all;
    return all;
}

const Library& library(int count)
{
    auto& entry = libraries()[count];
    if (!entry) {
        entry = std::make_unique<Library>(count);
    }
    return *entry;
}

std::map<int, std::unique_ptr<Program>>& programs()
{
    static std::map<int, std::unique_ptr<Program>> all;
    return all;
}

Program& program(int count)
{
    auto& entry = programs()[count];
    if (!entry) {
        entry = std::make_unique<Program>(library(count));
    }
    return *entry;
}

// The yardstick: a plain case-insensitive contains over every title and body.
int bareSearch(const QList<Note>& notes, const QString& needle)
{
    int found = 0;
    for (const Note& note : notes) {
        if (note.title.contains(needle, Qt::CaseInsensitive) || note.body.contains(needle, Qt::CaseInsensitive)) {
            ++found;
        }
    }
    return found;
}

using Clocked = std::chrono::steady_clock;

double millisecondsSince(Clocked::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clocked::now() - start).count();
}

struct Figure {
    double library = 0;
    double bare = 0;
};
std::map<std::pair<int, QString>, Figure> figures;

void report(benchmark::State& state, const QString& what, double libraryTotal, double bareTotal)
{
    const double iterations = static_cast<double>(state.iterations());
    state.counters["library_ms"] = libraryTotal / iterations;
    state.counters["bare_ms"] = bareTotal / iterations;
    state.counters["ratio"] = libraryTotal / bareTotal;
    figures[{ static_cast<int>(state.range(0)), what }] = { libraryTotal / iterations, bareTotal / iterations };
}

// Each iteration types the next letter of the word into the open library; the
// bare loop searches the same notes for the same text.
void Keystroke(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Program& app = program(count);
    auto controller = app.openLibrary();
    LibraryModel& model = controller->model();
    double libraryTotal = 0;
    double bareTotal = 0;
    int letters = 0;
    for (auto _ : state) {
        letters = letters % static_cast<int>(typed.size()) + 1;
        if (letters == 1) {
            state.PauseTiming();
            model.setQuery(QString());
            Program::readyToPaint();
            state.ResumeTiming();
        }
        const QString query = typed.left(letters);
        auto start = Clocked::now();
        model.setQuery(query);
        Program::readyToPaint();
        libraryTotal += millisecondsSince(start);

        start = Clocked::now();
        benchmark::DoNotOptimize(bareSearch(app.store->notes(), query));
        bareTotal += millisecondsSince(start);
    }
    report(state, QStringLiteral("keystroke"), libraryTotal, bareTotal);
}
BENCHMARK(Keystroke)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Clearing the typed word: every note is listed again.
void ClearSearch(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Program& app = program(count);
    auto controller = app.openLibrary();
    LibraryModel& model = controller->model();
    double libraryTotal = 0;
    double bareTotal = 0;
    for (auto _ : state) {
        state.PauseTiming();
        model.setQuery(typed);
        Program::readyToPaint();
        state.ResumeTiming();

        auto start = Clocked::now();
        model.setQuery(QString());
        Program::readyToPaint();
        libraryTotal += millisecondsSince(start);

        start = Clocked::now();
        benchmark::DoNotOptimize(bareSearch(app.store->notes(), nowhere));
        bareTotal += millisecondsSince(start);
    }
    report(state, QStringLiteral("clear"), libraryTotal, bareTotal);
}
BENCHMARK(ClearSearch)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Opening All Notes for the first time, on the full list.
void OpenAllNotes(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Program& app = program(count);
    app.openLibrary(); // fonts and styles loaded once, as in a running program
    double libraryTotal = 0;
    double bareTotal = 0;
    for (auto _ : state) {
        auto start = Clocked::now();
        auto controller = app.openLibrary();
        libraryTotal += millisecondsSince(start);

        start = Clocked::now();
        benchmark::DoNotOptimize(bareSearch(app.store->notes(), nowhere));
        bareTotal += millisecondsSince(start);

        state.PauseTiming();
        controller.reset();
        Program::readyToPaint();
        state.ResumeTiming();
    }
    report(state, QStringLiteral("open"), libraryTotal, bareTotal);
}
BENCHMARK(OpenAllNotes)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// One notch of the wheel (Qt's default step of three lines) over the open
// grid, the viewport then painted with its cards; against painting the same
// viewport once more with nothing moved, the bare cost of a frame. Counted in
// processor time of the whole process (the raster engine may use helper
// threads), so a busy machine does not inflate it.
double processorMilliseconds()
{
    return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

void WheelStep(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Program& app = program(count);
    auto controller = app.openLibrary();
    LibraryCardGrid* grid = controller->rootView()->grid();
    QWidget* viewport = grid->viewport();
    QScrollBar* bar = grid->verticalScrollBar();
    const qreal ratio = viewport->devicePixelRatioF();
    QImage canvas(viewport->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(ratio);
    const QPointF pointer(viewport->width() / 2.0, viewport->height() / 2.0);
    viewport->render(&canvas);
    double libraryTotal = 0;
    double bareTotal = 0;
    int direction = -1;
    for (auto _ : state) {
        // Down the list, and back up from its end.
        if (bar->value() >= bar->maximum()) {
            direction = 1;
        } else if (bar->value() <= bar->minimum()) {
            direction = -1;
        }
        double start = processorMilliseconds();
        QWheelEvent wheel(pointer, viewport->mapToGlobal(pointer), QPoint(), QPoint(0, 120 * direction), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        Program::readyToPaint();
        viewport->render(&canvas);
        libraryTotal += processorMilliseconds() - start;

        start = processorMilliseconds();
        viewport->render(&canvas);
        bareTotal += processorMilliseconds() - start;
    }
    report(state, QStringLiteral("wheel"), libraryTotal, bareTotal);
}
BENCHMARK(WheelStep)->Arg(10000)->Iterations(120)->Unit(benchmark::kMillisecond);

long residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * 4 : 0;
}

// What the open library adds to the resident size of the idle program: the
// store of 50,000 notes open, then the window opened, painted, searched and
// cleared. Measured first, in a fresh process.
constexpr int memoryNotes = 50000;

struct Memory {
    long idle = 0;
    long open = 0;
};

Memory measureMemory(int count)
{
    Program& app = program(count);
    // An idle program has painted its own windows: the fonts are loaded.
    QLabel label(QStringLiteral("Pindory"));
    label.grab();
    Memory memory;
    memory.idle = residentKiB();
    auto controller = app.openLibrary();
    controller->window()->grab();
    controller->model().setQuery(typed);
    Program::readyToPaint();
    controller->model().setQuery(QString());
    Program::readyToPaint();
    controller->window()->grab();
    memory.open = residentKiB();
    // The controller lives for the rest of the run, as in the program.
    controller.release();
    return memory;
}

// The offscreen platform cannot raise windows and says so each time.
void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("does not support raise"))) {
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    const Memory memory = measureMemory(memoryNotes);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [key, figure] : figures) {
        if (key.second == QLatin1String("wheel")) {
            // A 60 Hz screen shows a frame every 16.7 ms.
            std::printf("%-9s %5d notes: library %8.2f ms, bare repaint  %7.2f ms, ratio %5.2f (goal <= 16.7 ms)\n",
                qPrintable(key.second), key.first, figure.library, figure.bare, figure.library / figure.bare);
            continue;
        }
        std::printf("%-9s %5d notes: library %8.2f ms, bare contains %7.2f ms, ratio %5.2f (goal <= 1.50)\n",
            qPrintable(key.second), key.first, figure.library, figure.bare, figure.library / figure.bare);
    }
    std::printf("memory   %5d notes: idle %ld KiB, library open %ld KiB, added %.1f MB (goal < 50)\n", memoryNotes,
        memory.idle, memory.open, (memory.open - memory.idle) / 1024.0);
    std::fflush(stdout);
    // The windows and the store go with the process.
    std::_Exit(0);
}
