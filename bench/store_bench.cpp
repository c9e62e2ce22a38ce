// Opening the note store against a bare read of the same file (sqlite3 SELECT
// plus AES-GCM decryption and nothing else), and the cost of one body update.
// A program opens its store once, at start, on a heap that has held nothing
// yet: the fresh-process figure runs each opening and each bare read in a
// child of a benchmark process whose own heap never held the notes. The
// in-process figure opens one store after another in the benchmark's process.

#include "BundleInfo.h"
#include "Clock.h"
#include "CryptoBox.h"
#include "NoteRecord.h"
#include "NoteStore.h"
#include "PindoryDatabase.h"
#include "SecretStore.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <SQLiteCpp/Transaction.h>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

using namespace pindory;

namespace {

// The benchmark's own secret store: one fixed test key.
class FixedKeyStore : public SecretStore {
public:
    static QByteArray key() { return QCryptographicHash::hash("pindory bench key", QCryptographicHash::Sha256); }
    Result copyMatching(const QString&, const QString&) override { return { statusSuccess, true, key() }; }
    int add(const QString&, const QString&, const QByteArray&) override { return statusDuplicateItem; }
};

double inFreshProgram(const char* what, const QString& path, int count);

// A data home holding a database of `count` notes with 1 KiB bodies, written
// by a program of its own so that this one's heap never holds them.
struct Library {
    QTemporaryDir dir;
    QString path;

    explicit Library(int count)
    {
        path = dir.path() + QStringLiteral("/Pindory/pindory.sqlite");
        if (inFreshProgram("write", path, count) != 0) {
            throw std::runtime_error("writing the notes failed");
        }
    }

    static void write(const QString& path, int count)
    {
        FixedKeyStore secrets;
        const CryptoBox crypto(secrets);
        auto database = PindoryDatabase::open(path);
        SQLite::Transaction transaction(database->connection());
        for (int i = 0; i < count; ++i) {
            Note note;
            note.id = QUuid::createUuid();
            note.title = QStringLiteral("Note %1").arg(i);
            note.body = QStringLiteral("- [ ] line %1 of a note body\n")
                            .arg(i, 4, 10, QLatin1Char('0'))
                            .repeated(32)
                            .left(1024);
            // Tags on every note; every tenth has one that needs an escape.
            note.tags = { QStringLiteral("work"), i % 10 == 0 ? QStringLiteral("a/b") : QStringLiteral("ideas") };
            note.sortOrder = -i;
            note.frame = Rect { 100, 200, 280, 360 };
            note.displayID = QStringLiteral("0");
            note.createdAt = 1'700'000'000.0 + i;
            note.updatedAt = note.createdAt;
            NoteRecord::fromNote(note, crypto).save(database->connection());
        }
        transaction.commit();
    }
};

Library& library(int count)
{
    static std::map<int, std::unique_ptr<Library>> libraries;
    auto& entry = libraries[count];
    if (!entry) {
        entry = std::make_unique<Library>(count);
    }
    return *entry;
}

// Every column of every live row read, every body decrypted; returns the rows.
int bareRead(const QString& path, const QByteArray& key)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        throw std::runtime_error("open failed");
    }
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db,
        "SELECT id, title, body_ciphertext, body_nonce, color, font, font_size, tags_json, state, "
        "pinned, sort_order, pos_x, pos_y, width, height, display_id, created_at, updated_at, "
        "tombstone_at FROM notes WHERE tombstone_at IS NULL",
        -1, &statement, nullptr);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    unsigned char plaintext[4096];
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // Each column read in its own type, as a row mapping would.
        for (const int column : { 0, 1, 4, 5, 7, 8, 15 }) {
            benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
            benchmark::DoNotOptimize(sqlite3_column_bytes(statement, column));
        }
        for (const int column : { 6, 10, 11, 12, 13, 14 }) {
            benchmark::DoNotOptimize(sqlite3_column_double(statement, column));
        }
        for (const int column : { 9, 16, 17, 18 }) {
            benchmark::DoNotOptimize(sqlite3_column_int64(statement, column));
        }
        const auto* ciphertext = static_cast<const unsigned char*>(sqlite3_column_blob(statement, 2));
        const int length = sqlite3_column_bytes(statement, 2) - 16;
        const auto* nonce = static_cast<const unsigned char*>(sqlite3_column_blob(statement, 3));
        unsigned char tag[16];
        std::memcpy(tag, ciphertext + length, 16);
        int written = 0;
        int finalWritten = 0;
        if (length > static_cast<int>(sizeof plaintext)
            || EVP_DecryptInit_ex(
                   context, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()), nonce)
                != 1
            || EVP_DecryptUpdate(context, plaintext, &written, ciphertext, length) != 1
            || EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, 16, tag) != 1
            || EVP_DecryptFinal_ex(context, plaintext + written, &finalWritten) != 1) {
            throw std::runtime_error("decryption failed");
        }
        benchmark::DoNotOptimize(plaintext);
        ++rows;
    }
    EVP_CIPHER_CTX_free(context);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

using Clocked = std::chrono::steady_clock;

double millisecondsSince(Clocked::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clocked::now() - start).count();
}

struct Summary {
    double store = 0;
    double bare = 0;
};
// By the way of opening, then the count of notes.
std::map<std::pair<std::string, int>, Summary> summaries;

// Each iteration opens the store once and does the bare read once, so the two
// see the same caches; the counters give both means and their ratio. Closing
// the store is not part of opening it and is left out of its time.
void OpenStoreVersusBareRead(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const Library& files = library(count);
    FixedKeyStore secrets;
    const QByteArray key = FixedKeyStore::key();
    double storeTotal = 0;
    double bareTotal = 0;
    for (auto _ : state) {
        auto start = Clocked::now();
        if (bareRead(files.path, key) != count) {
            state.SkipWithError("bare read saw the wrong number of rows");
            return;
        }
        bareTotal += millisecondsSince(start);

        start = Clocked::now();
        auto store = std::make_unique<NoteStore>(files.path, secrets, Clock::system());
        storeTotal += millisecondsSince(start);
        if (store->notes().size() != count) {
            state.SkipWithError("the store loaded the wrong number of notes");
            return;
        }
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["store_ms"] = storeTotal / iterations;
    state.counters["bare_ms"] = bareTotal / iterations;
    state.counters["ratio"] = storeTotal / bareTotal;
    summaries[{ "in one process", count }] = { storeTotal / iterations, bareTotal / iterations };
}
// Several seconds each, so that at 50,000 notes a few openings share the
// noise of a shared machine instead of one taking all of it.
BENCHMARK(OpenStoreVersusBareRead)->Arg(1000)->Arg(10000)->Arg(50000)->MinTime(3.0)->Unit(benchmark::kMillisecond);

// One opening of the store, one bare read or the writing of a library, done
// by this program started again with --child (see main): what it printed, or
// -1 when it failed.
double inFreshProgram(const char* what, const QString& path, int count)
{
    const QByteArray file = QFile::encodeName(path);
    const std::string notes = std::to_string(count);
    int channel[2];
    if (pipe(channel) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        dup2(channel[1], STDOUT_FILENO);
        close(channel[0]);
        close(channel[1]);
        execl("/proc/self/exe", "store_bench", "--child", what, file.constData(), notes.c_str(), nullptr);
        _exit(127);
    }
    close(channel[1]);
    std::string output;
    char buffer[64];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<size_t>(got));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || output.empty()) {
        return -1;
    }
    return std::stod(output);
}

// What --child does: one bare read or one opening, timed, in a process that
// has done nothing else yet; or writing a library's notes (0 when done).
int runChild(const char* what, const char* file, int count)
{
    const QString path = QFile::decodeName(file);
    if (std::strcmp(what, "write") == 0) {
        Library::write(path, count);
        std::printf("0\n");
        return 0;
    }
    double elapsed = -1;
    const auto start = Clocked::now();
    if (std::strcmp(what, "bare") == 0) {
        if (bareRead(path, FixedKeyStore::key()) == count) {
            elapsed = millisecondsSince(start);
        }
    } else {
        FixedKeyStore secrets;
        const auto opening = Clocked::now();
        const NoteStore store(path, secrets, Clock::system());
        if (store.notes().size() == count) {
            elapsed = millisecondsSince(opening);
        }
    }
    std::printf("%.6f\n", elapsed);
    return elapsed < 0 ? 1 : 0;
}

// As above, with each bare read and each opening in a program of its own, as
// a program opens its store once at start; the counters are the times
// measured inside those programs (the time column includes starting them).
void OpenStoreInAFreshProcessVersusBareRead(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const Library& files = library(count);
    double storeTotal = 0;
    double bareTotal = 0;
    for (auto _ : state) {
        const double bare = inFreshProgram("bare", files.path, count);
        const double store = inFreshProgram("store", files.path, count);
        if (bare < 0 || store < 0) {
            state.SkipWithError("a child read the wrong number of notes or failed");
            return;
        }
        bareTotal += bare;
        storeTotal += store;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["store_ms"] = storeTotal / iterations;
    state.counters["bare_ms"] = bareTotal / iterations;
    state.counters["ratio"] = storeTotal / bareTotal;
    summaries[{ "in a fresh process", count }] = { storeTotal / iterations, bareTotal / iterations };
}
BENCHMARK(OpenStoreInAFreshProcessVersusBareRead)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// One autosave: stamp, seal, write one row in its own transaction (one fsync).
void UpdateBody(benchmark::State& state)
{
    const Library& files = library(1000);
    FixedKeyStore secrets;
    NoteStore store(files.path, secrets, Clock::system());
    const QUuid id = store.notes().at(500).id;
    const QString bodies[2] = { QString(1024, QLatin1Char('a')), QString(1024, QLatin1Char('b')) };
    int turn = 0;
    for (auto _ : state) {
        store.updateBody(id, bodies[turn ^= 1]);
    }
}
BENCHMARK(UpdateBody)->Unit(benchmark::kMicrosecond);

// The autosave of a long body (a million characters, about 1 MB sealed) in a
// store that has loaded 50,000 notes in this process: every write makes
// blocks of that size (the text in UTF-8, its ciphertext, the row).
void UpdateLargeBodyAfterOpening(benchmark::State& state)
{
    const Library& files = library(static_cast<int>(state.range(0)));
    FixedKeyStore secrets;
    NoteStore store(files.path, secrets, Clock::system());
    const QUuid id = store.notes().at(500).id;
    const QString bodies[2] = { QString(1'000'000, QLatin1Char('a')), QString(1'000'000, QLatin1Char('b')) };
    int turn = 0;
    for (auto _ : state) {
        store.updateBody(id, bodies[turn ^= 1]);
    }
    // Back to a short body, so that the library stays as the others expect it.
    store.updateBody(id, QStringLiteral("short"));
}
BENCHMARK(UpdateLargeBodyAfterOpening)->Arg(50000)->Unit(benchmark::kMillisecond);

// A new note and its deletion, two writes in transactions of their own, in a
// store of as many notes as the argument says.
void CreateAndDeleteNote(benchmark::State& state)
{
    const Library& files = library(static_cast<int>(state.range(0)));
    FixedKeyStore secrets;
    NoteStore store(files.path, secrets, Clock::system());
    for (auto _ : state) {
        const Note note = store.createNote(NoteColor::yellow, Rect { 100, 200, 280, 360 }, QStringLiteral("0"));
        store.deleteNote(note.id);
    }
}
BENCHMARK(CreateAndDeleteNote)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) {
        return runChild(argv[2], argv[3], std::atoi(argv[4]));
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [what, summary] : summaries) {
        std::printf("open %5d notes %-18s: store %8.2f ms, bare read %8.2f ms, ratio %.2f (goal <= 1.50)\n",
            what.second, what.first.c_str(), summary.store, summary.bare, summary.store / summary.bare);
    }
    return 0;
}
