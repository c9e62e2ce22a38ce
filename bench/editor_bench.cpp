// Typing into a note body against a bare QPlainTextEdit holding the same text
// in the same font and size: one keystroke at the end of a 100 KB and of a
// 1 MB body, from the key event to the repaint done. And a body of one
// unbroken line of 1,000,000 characters: the note window opened and painted,
// then one keystroke at its end. Runs on Qt's offscreen platform.

#include "AppSettings.h"
#include "DesktopWorkspace.h"
#include "LoginItemService.h"
#include "NoteBodyTextView.h"
#include "NoteChromeView.h"
#include "NotePanel.h"
#include "NoteStore.h"
#include "NoteTextView.h"
#include "NoteWindowController.h"
#include "QtScreenCatalog.h"
#include "SecretStore.h"
#include "Workspace.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

using namespace pindory;

namespace {

class FixedKeyStore : public SecretStore {
public:
    Result copyMatching(const QString&, const QString&) override
    {
        return { statusSuccess, true, QCryptographicHash::hash("pindory bench key", QCryptographicHash::Sha256) };
    }
    int add(const QString&, const QString&, const QByteArray&) override { return statusDuplicateItem; }
};

class NoLoginItems : public LoginItemService {
public:
    Status status() override { return Status::notRegistered; }
    bool switchedOffByUser() override { return false; }
    bool registerItem() override { return true; }
    bool unregisterItem() override { return true; }
};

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
};
constexpr int wordCount = static_cast<int>(sizeof words / sizeof words[0]);

// A body of `size` characters as notes hold them: lines of a few words, every
// fourth a checklist item, every tenth with an address.
QString ordinaryBody(int size)
{
    QString body;
    body.reserve(size + 100);
    quint32 seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>(seed >> 8);
    };
    for (int line = 0; body.size() < size; ++line) {
        if (line % 4 == 0) {
            body += (line % 8 == 0) ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] ");
        }
        const int length = 30 + next() % 60;
        const qsizetype start = body.size();
        while (body.size() - start < length) {
            body += QLatin1String(words[next() % wordCount]);
            body += QLatin1Char(' ');
        }
        if (line % 10 == 0) {
            body += QStringLiteral("www.example.com/page%1").arg(line);
        }
        body += QLatin1Char('\n');
    }
    body.truncate(size);
    return body;
}

// One line of `size` characters with no break opportunity, as a pasted key or
// encoded file gives.
QString unbrokenLine(int size)
{
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    QString line(size, Qt::Uninitialized);
    quint32 seed = 777;
    for (int i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        line[i] = alphabet.at(static_cast<int>((seed >> 8) % 64));
    }
    return line;
}

// Layouts, deletions and the repaint of everything that asked for one.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Until the window is on screen, nothing paints.
void waitForExposure(QWidget* window)
{
    for (int turn = 0; turn < 1000 && !(window->windowHandle() && window->windowHandle()->isExposed()); ++turn) {
        QCoreApplication::processEvents();
    }
    settle();
}

struct Program {
    FixedKeyStore secrets;
    NoLoginItems loginItems;
    QtScreenCatalog screens;
    std::shared_ptr<NoteStore> store;
    std::shared_ptr<AppSettings> settings;

    Program()
    {
        store = std::make_shared<NoteStore>(NoteStore::inMemory, secrets, Clock::system());
        settings = std::make_shared<AppSettings>(store, loginItems);
    }

    QUuid makeNote(const QString& body)
    {
        const QUuid id = store->createNote(NoteColor::yellow, Rect { 100, 200, 280, 360 }, QStringLiteral("0")).id;
        store->updateBody(id, body);
        return id;
    }

    std::unique_ptr<NoteWindowController> open(const QUuid& id)
    {
        auto controller = std::make_unique<NoteWindowController>(
            id, store, settings, nullptr, screens, Clock::system(), DesktopWorkspace::system());
        controller->reveal();
        waitForExposure(controller->window());
        return controller;
    }
};

Program& program()
{
    static Program instance;
    return instance;
}

void typeKey(QWidget* target, char character)
{
    const Qt::Key key = static_cast<Qt::Key>(Qt::Key_A + (character - 'a'));
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QLatin1Char(character)));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(QLatin1Char(character)));
    QApplication::sendEvent(target, &release);
    settle();
}

void moveToEnd(QPlainTextEdit* editor)
{
    QTextCursor cursor = editor->textCursor();
    cursor.movePosition(QTextCursor::End);
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
    settle();
}

using Clocked = std::chrono::steady_clock;

double millisecondsSince(Clocked::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clocked::now() - start).count();
}

struct Figure {
    double pindory = 0;
    double bare = 0;
};
std::map<QString, Figure> figures;

// Each iteration types one letter at the end of the note body, then the same
// letter at the end of the bare editor.
void Keystroke(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const QString body = ordinaryBody(size);
    Program& app = program();
    auto controller = app.open(app.makeNote(body));
    NoteBodyTextView* editor = controller->chrome()->bodyEditor()->textView();
    editor->setFocus();
    moveToEnd(editor);

    QPlainTextEdit bare;
    bare.setFont(editor->font());
    bare.setFrameShape(QFrame::NoFrame);
    bare.resize(editor->size());
    bare.setPlainText(body);
    bare.show();
    waitForExposure(&bare);
    moveToEnd(&bare);

    double pindoryTotal = 0;
    double bareTotal = 0;
    int typed = 0;
    for (auto _ : state) {
        const char letter = static_cast<char>('a' + typed++ % 26);
        auto start = Clocked::now();
        typeKey(editor, letter);
        pindoryTotal += millisecondsSince(start);

        start = Clocked::now();
        typeKey(&bare, letter);
        bareTotal += millisecondsSince(start);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["pindory_ms"] = pindoryTotal / iterations;
    state.counters["bare_ms"] = bareTotal / iterations;
    state.counters["ratio"] = pindoryTotal / bareTotal;
    figures[QStringLiteral("keystroke %1 chars").arg(size)] = { pindoryTotal / iterations, bareTotal / iterations };
    controller.reset();
    settle();
}
BENCHMARK(Keystroke)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The note window opened on a body of one unbroken line and painted, then one
// keystroke at the end of that line. The goals are absolute: a second to open,
// a frame (16.7 ms) to type.
void UnbrokenLine(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    Program& app = program();
    const QUuid id = app.makeNote(unbrokenLine(size));
    double openTotal = 0;
    double keyTotal = 0;
    for (auto _ : state) {
        auto start = Clocked::now();
        auto controller = app.open(id);
        openTotal += millisecondsSince(start);

        NoteBodyTextView* editor = controller->chrome()->bodyEditor()->textView();
        editor->setFocus();
        moveToEnd(editor);
        start = Clocked::now();
        typeKey(editor, 'q');
        keyTotal += millisecondsSince(start);

        state.PauseTiming();
        controller.reset();
        settle();
        state.ResumeTiming();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["open_ms"] = openTotal / iterations;
    state.counters["keystroke_ms"] = keyTotal / iterations;
    figures[QStringLiteral("unbroken line %1 chars: open").arg(size)] = { openTotal / iterations, 1000 };
    figures[QStringLiteral("unbroken line %1 chars: keystroke").arg(size)] = { keyTotal / iterations, 1000.0 / 60 };
}
BENCHMARK(UnbrokenLine)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [what, figure] : figures) {
        if (what.startsWith(QLatin1String("keystroke"))) {
            std::printf("%-22s: Pindory %8.2f ms, bare QPlainTextEdit %7.2f ms, ratio %6.2f (goal <= 1.50)\n",
                qPrintable(what), figure.pindory, figure.bare, figure.pindory / figure.bare);
        } else {
            std::printf("%-40s: %9.2f ms (goal <= %.1f ms)\n", qPrintable(what), figure.pindory, figure.bare);
        }
    }
    std::fflush(stdout);
    // The windows and the store go with the process.
    std::_Exit(0);
}
