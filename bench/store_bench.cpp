// Opening the note store against a bare read of the same file (sqlite3 SELECT
// plus AES-GCM decryption and nothing else), and the cost of one body update.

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

// A data home holding a database of `count` notes with 1 KiB bodies.
struct Library {
    QTemporaryDir dir;
    QString path;

    explicit Library(int count)
    {
        path = dir.path() + QStringLiteral("/Pindory/pindory.sqlite");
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
std::map<int, Summary> summaries;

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
    summaries[count] = { storeTotal / iterations, bareTotal / iterations };
}
BENCHMARK(OpenStoreVersusBareRead)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [count, summary] : summaries) {
        std::printf("open %5d notes: store %8.2f ms, bare read %8.2f ms, ratio %.2f (goal <= 1.50)\n", count,
            summary.store, summary.bare, summary.store / summary.bare);
    }
    return 0;
}
