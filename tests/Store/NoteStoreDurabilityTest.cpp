/*
 * Checks that note mutations reported as finished survive a SIGKILL. The test binary starts itself
 * as a child with posix_spawn, passing the data home, a pipe on fd 3 and a seed in its
 * environment. The parent keeps a Model, a map from id to the expected title, body, colour and
 * state. It builds the model by applying each "done" line through apply, and compares it with
 * modelOf the notes a reopened NoteStore gives. At most one difference is allowed, and only the
 * mutation that was in flight may explain it. The model then takes the stored state, so the next
 * round's child goes on with the same database.
 */
#include "BundleInfo.h"
#include "CryptoBox.h"
#include "FakeSecretStore.h"
#include "NoteRecord.h"
#include "NoteStore.h"
#include "PindoryDatabase.h"
#include "StoreTestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QMap>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

// The parent's environment, copied into the child's with XDG_DATA_HOME replaced.
extern char** environ;

using namespace pindory;

// A child process mutates a file store and reports each mutation on a pipe:
// "begin <what>" before the call and "done" once the call and the turn of the
// event loop it was made in have ended (the store writes at the end of the
// turn). The parent
// kills it with SIGKILL at a random moment, reopens the store and checks that
// every mutation reported done is there (the one in flight may or may not be)
// and that the database is intact. Several rounds run on the same database.

namespace {

// The child test runs only when the fd variable is set. The seed makes each round's sequence of
// mutations repeatable.
const char* const fdVariable = "PINDORY_DURABILITY_FD";
const char* const seedVariable = "PINDORY_DURABILITY_SEED";

// The fixed key of this test's database, made the same way on both sides.
FakeSecretStore secretsWithTestKey()
{
    // Parent and child each hash the same fixed text into the key entry, so every process can
    // decrypt the bodies the others wrote.
    FakeSecretStore secrets;
    secrets.setItem(BundleInfo::current().identifier, CryptoBox::keyAccount(),
        QCryptographicHash::hash("pindory durability test key", QCryptographicHash::Sha256));
    return secrets;
}

void report(int fd, const QString& line)
{
    // One write per line: below PIPE_BUF, so a line arrives whole or not at all.
    const QByteArray bytes = line.toUtf8() + '\n';
    ASSERT_LT(bytes.size(), PIPE_BUF);
    // A short or failed write fails the child's test rather than sending part of a line.
    ASSERT_EQ(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())), bytes.size());
}

// Lets the event loop turn until the store has written what the turn changed.
void endTurn(const NoteStore& store)
{
    // "done" is reported only after this returns, that is, once the store has nothing left to
    // write.
    while (store.hasPendingWrites()) {
        QCoreApplication::processEvents();
    }
}

// The fields that are checked for each note, with colour and state kept as their raw text so the
// parent can compare them with what the child reports.
struct Expected {
    QString title;
    QString body;
    QString color;
    QString state;
    bool operator==(const Expected&) const = default;
};
using Model = QMap<QUuid, Expected>;

Model modelOf(const QList<Note>& notes)
{
    Model model;
    for (const Note& note : notes) {
        model.insert(
            note.id, { note.title, note.body, NoteColors::rawValue(note.color), NoteStates::rawValue(note.state) });
    }
    return model;
}

// Applies "<verb> <id> <value>" to the model; "create" is applied with its id.
void apply(Model& model, const QString& what)
{
    // Fields are split on spaces: the verb, the id, and then everything after them as the value,
    // because titles and bodies contain spaces.
    const QString verb = what.section(QLatin1Char(' '), 0, 0);
    const QUuid id = QUuid::fromString(what.section(QLatin1Char(' '), 1, 1));
    const QString value = what.section(QLatin1Char(' '), 2);
    if (verb == QLatin1String("create")) {
        // A new note is expected to have an empty title and body, be yellow and be active,
        // matching the child's createNote call.
        model.insert(id, { QString(), QString(), QStringLiteral("yellow"), QStringLiteral("active") });
    } else if (verb == QLatin1String("delete")) {
        model.remove(id);
    } else if (model.contains(id)) {
        Expected& e = model[id];
        if (verb == QLatin1String("title")) {
            e.title = value;
        } else if (verb == QLatin1String("body")) {
            e.body = value;
        } else if (verb == QLatin1String("color")) {
            e.color = value;
        } else if (verb == QLatin1String("archive")) {
            e.state = QStringLiteral("archived");
        } else if (verb == QLatin1String("restore")) {
            e.state = QStringLiteral("active");
        }
    }
}

struct Child {
    // -1 marks a spawn that failed; the parent's ASSERT_GT on pid catches it.
    pid_t pid = -1;
    int readFd = -1;
};

Child spawnChild(const QString& dataHome, unsigned seed)
{
    int fds[2];
    // O_CLOEXEC keeps the pipe's own descriptors out of the child; the dup2 to fd 3 gives the
    // child the write end without that flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    // The child's gtest output goes to /dev/null; only the pipe carries reports.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // Any inherited XDG_DATA_HOME is dropped, so the child's database path falls inside the
        // temporary home that the parent later opens.
        if (entry.rfind("XDG_DATA_HOME=", 0) != 0) {
            env.push_back(entry);
        }
    }
    env.push_back("XDG_DATA_HOME=" + dataHome.toStdString());
    env.push_back(std::string(fdVariable) + "=3");
    env.push_back(std::string(seedVariable) + "=" + std::to_string(seed));
    env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    // envp points into env's strings, so env must stay unchanged until posix_spawn has returned.
    for (std::string& entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    // Runs this same test binary again, filtered down to the child test.
    std::string exe = "/proc/self/exe";
    std::string filter = "--gtest_filter=NoteStoreDurabilityChild.MutateUntilKilled";
    char* argv[] = { exe.data(), filter.data(), nullptr };

    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return {};
    }
    return { pid, fds[0] };
}

// Reads whole lines until the deadline passes (or, with no deadline, until the
// writer is gone). Returns false when the pipe was closed.
bool readLines(int fd, QByteArray& pending, QStringList& lines, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return true;
        }
        pollfd p { fd, POLLIN, 0 };
        // A poll that times out or is interrupted goes round again, and the deadline check then
        // decides whether to stop.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // 0 means every writer has closed the pipe, which here means the child is gone. A read
        // error also ends the loop.
        if (n <= 0) {
            return false;
        }
        pending.append(buffer, n);
        qsizetype end;
        // Only complete lines are taken. A partial line stays in pending, which the caller keeps
        // between calls.
        while ((end = pending.indexOf('\n')) >= 0) {
            lines.append(QString::fromUtf8(pending.left(end)));
            pending.remove(0, end + 1);
        }
    }
}

} // namespace

// The child's side; skipped unless the parent started it.
TEST(NoteStoreDurabilityChild, MutateUntilKilled)
{
    if (!qEnvironmentVariableIsSet(fdVariable)) {
        GTEST_SKIP() << "started by NoteStoreDurability only";
    }
    const int fd = qEnvironmentVariableIntValue(fdVariable);
    FakeSecretStore secrets = secretsWithTestKey();
    // The child opens the user's database, as the program does.
    NoteStore store(PindoryDatabase::filePath(), secrets, Clock::system());
    report(fd, QStringLiteral("ready"));

    std::mt19937 random(static_cast<unsigned>(qEnvironmentVariableIntValue(seedVariable)));
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int counter = 0;; ++counter) {
        const QList<Note> notes = store.notes();
        // Creates a note when there are fewer than three, and otherwise with a one-in-six chance
        // while there are fewer than 25.
        if (notes.size() < 3 || (notes.size() < 25 && pick(6) == 0)) {
            report(fd, QStringLiteral("begin create"));
            const Note created = store.createNote(NoteColor::yellow, Rect { 0, 0, 280, 360 }, QStringLiteral("0"));
            endTurn(store);
            // The id is only known after the call, so it is sent with "done" instead of "begin".
            report(fd, QStringLiteral("done ") + created.id.toString(QUuid::WithoutBraces));
            continue;
        }
        const QUuid id = notes[pick(static_cast<int>(notes.size()))].id;
        const QString idText = id.toString(QUuid::WithoutBraces);
        // Of the ten outcomes: delete, archive, restore and colour one each, title two, and body
        // the other four.
        switch (pick(10)) {
        case 0:
            report(fd, QStringLiteral("begin delete ") + idText);
            store.deleteNote(id);
            break;
        case 1:
            report(fd, QStringLiteral("begin archive ") + idText);
            store.archive(id);
            break;
        case 2:
            report(fd, QStringLiteral("begin restore ") + idText);
            store.restore(id);
            break;
        case 3: {
            // The colour is sent as its raw value and then parsed back, so the reported text is
            // what modelOf reads from the store.
            const QString color = NoteColors::rawValue(NoteColors::allCases[static_cast<size_t>(pick(7))]);
            report(fd, QStringLiteral("begin color %1 %2").arg(idText, color));
            store.updateColor(id, *NoteColors::fromRawValue(color));
            break;
        }
        case 4:
        case 5: {
            const QString title = QStringLiteral("title %1 ä").arg(counter);
            report(fd, QStringLiteral("begin title %1 %2").arg(idText, title));
            store.updateTitle(id, title);
            break;
        }
        default: {
            // Bodies hold from 1 to 40 copies of the text, so writes vary in size.
            const QString body = QStringLiteral("body %1 ü ").arg(counter).repeated(1 + pick(40));
            report(fd, QStringLiteral("begin body %1 %2").arg(idText, body));
            store.updateBody(id, body);
            break;
        }
        }
        endTurn(store);
        report(fd, QStringLiteral("done"));
    }
}

TEST(NoteStoreDurability, EveryReportedMutationSurvivesSigkill)
{
    test::TemporaryDataHome home;
    // A fixed seed, so the kill delays are the same on every run.
    std::mt19937 random(20240611);
    Model model;
    int mutationsDone = 0;
    int inFlightLanded = 0;
    constexpr int rounds = 8;

    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Child child = spawnChild(home.path(), static_cast<unsigned>(round + 1));
        ASSERT_GT(child.pid, 0);
        QByteArray pending;
        QStringList lines;
        const auto start = std::chrono::steady_clock::now();
        // Waits up to 20 s for "ready", in 50 ms slices, and stops early if the pipe closes.
        while (lines.isEmpty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
            if (!readLines(
                    child.readFd, pending, lines, std::chrono::steady_clock::now() + std::chrono::milliseconds(50))) {
                break;
            }
        }
        ASSERT_EQ(lines.value(0), QStringLiteral("ready")) << "the child did not open its store";

        // Lets the child run for 5 to 250 ms before it is killed.
        const int delayMs = std::uniform_int_distribution<int>(5, 250)(random);
        readLines(child.readFd, pending, lines, std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs));
        ::kill(child.pid, SIGKILL);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself";
        // Reads until end of file, to collect the lines the child wrote before it died.
        readLines(child.readFd, pending, lines, std::chrono::steady_clock::time_point::max());
        ::close(child.readFd);

        // Replay what the child reported.
        QString inFlight;
        // Skips "ready". "begin" records the mutation in flight, and "done" applies and clears it,
        // so after the loop inFlight holds a mutation the child started but never finished.
        for (const QString& line : lines.mid(1)) {
            if (line.startsWith(QLatin1String("begin "))) {
                inFlight = line.mid(6);
            } else if (line == QLatin1String("done")) {
                apply(model, inFlight);
                inFlight.clear();
                ++mutationsDone;
            } else if (line.startsWith(QLatin1String("done "))) {
                apply(model, QStringLiteral("create ") + line.mid(5));
                inFlight.clear();
                ++mutationsDone;
            }
        }

        FakeSecretStore secrets = secretsWithTestKey();
        const Model actual = modelOf(NoteStore(home.databasePath(), secrets, Clock::system()).notes());
        if (actual != model) {
            // The mutation in flight when the child died may have been committed.
            Model withInFlight = model;
            // The id of a create still in flight is unknown, so the first stored id missing from
            // the model is taken as the note it made.
            if (inFlight == QLatin1String("create")) {
                for (auto it = actual.begin(); it != actual.end(); ++it) {
                    if (!model.contains(it.key())) {
                        apply(withInFlight, QStringLiteral("create ") + it.key().toString(QUuid::WithoutBraces));
                        break;
                    }
                }
            } else if (!inFlight.isEmpty()) {
                apply(withInFlight, inFlight);
            }
            // With nothing in flight, any difference means a mutation reported as done was lost.
            ASSERT_FALSE(inFlight.isEmpty()) << "a reported mutation is missing";
            ASSERT_TRUE(actual == withInFlight) << "the database differs from the reported mutations";
            ++inFlightLanded;
        }
        // A landed in-flight mutation becomes part of the model for the next round.
        model = actual;

        // Opened read-only, so the check cannot change the file.
        SQLite::Database check(home.databasePath().toStdString(), SQLite::OPEN_READONLY);
        EXPECT_EQ(test::rows(check, QStringLiteral("PRAGMA integrity_check")), QStringList { QStringLiteral("ok") });
    }
    // Requires an average of more than three finished mutations per round.
    EXPECT_GT(mutationsDone, rounds * 3) << "too few mutations to say anything";
    std::cout << "[          ] " << mutationsDone << " mutations in " << rounds << " rounds, " << inFlightLanded
              << " in-flight mutations landed\n";
}
