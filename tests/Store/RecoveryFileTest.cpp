#include "RecoveryFile.h"
#include "CryptoBox.h"
#include "FakeSecretStore.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "NoteRecord.h"
#include "NoteStore.h"
#include "StoreTestSupport.h"
#include "SystemLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>

using namespace pindory;

namespace {

constexpr double startTime = 1'700'000'000.0;

// What is at a path, by kind and content: equal identities are the same thing
// left as it was.
QByteArray identity(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status = {};
    if (::lstat(native.constData(), &status) != 0) {
        return "absent";
    }
    if (S_ISLNK(status.st_mode)) {
        char target[4096];
        const ssize_t n = ::readlink(native.constData(), target, sizeof target);
        return "link to " + QByteArray(target, n > 0 ? static_cast<int>(n) : 0);
    }
    if (S_ISDIR(status.st_mode)) {
        return "directory";
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return "unreadable";
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return "file of mode " + QByteArray::number(status.st_mode & 07777, 8) + ", uid "
        + QByteArray::number(status.st_uid) + ", " + hash.result().toHex();
}

// Removes a file, link or folder.
void removeItem(const QString& path)
{
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) {
        QDir(path).removeRecursively();
    } else {
        ::unlink(QFile::encodeName(path).constData());
    }
}

QJsonObject readJson(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void writeJson(const QString& path, const QJsonObject& root)
{
    writeBytes(path, QJsonDocument(root).toJson(QJsonDocument::Compact));
}

// Sets a field of the first saved note of the file.
void setSavedField(const QString& path, const QString& field, const QJsonValue& value)
{
    QJsonObject root = readJson(path);
    QJsonArray changes = root[QLatin1String("changes")].toArray();
    for (qsizetype i = 0; i < changes.size(); ++i) {
        QJsonObject entry = changes[i].toObject();
        if (entry.contains(QLatin1String("save"))) {
            QJsonObject save = entry[QLatin1String("save")].toObject();
            save[field] = value;
            entry[QLatin1String("save")] = save;
            changes[i] = entry;
            break;
        }
    }
    root[QLatin1String("changes")] = changes;
    writeJson(path, root);
}

// A store over a database file in a temporary data home; its recovery file
// is made by quitting while every write fails (a trigger that fails as a full
// disk would: not a refusal of the change itself, so the changes wait).
class RecoveryFileTest : public ::testing::Test {
protected:
    void SetUp() override { SystemLog::setSinkForTesting(&logCapture); }
    void TearDown() override
    {
        store.reset();
        SystemLog::setSinkForTesting(nullptr);
    }

    NoteStore& open()
    {
        store.reset();
        store = std::make_unique<NoteStore>(home.databasePath(), secrets, clock);
        return *store;
    }

    SQLite::Database& raw()
    {
        if (!m_raw) {
            m_raw = std::make_unique<SQLite::Database>(home.databasePath().toStdString(), SQLite::OPEN_READWRITE);
        }
        return *m_raw;
    }

    void refuseWrites()
    {
        raw().exec("CREATE TRIGGER refuse_insert BEFORE INSERT ON notes BEGIN SELECT json('not json'); END;"
                   "CREATE TRIGGER refuse_update BEFORE UPDATE ON notes BEGIN SELECT json('not json'); END;"
                   "CREATE TRIGGER refuse_delete BEFORE DELETE ON notes BEGIN SELECT json('not json'); END;"
                   "CREATE TRIGGER refuse_setting BEFORE INSERT ON settings BEGIN SELECT json('not json'); END;");
    }

    void takeWrites()
    {
        raw().exec("DROP TRIGGER IF EXISTS refuse_insert; DROP TRIGGER IF EXISTS refuse_update; "
                   "DROP TRIGGER IF EXISTS refuse_delete; DROP TRIGGER IF EXISTS refuse_setting");
    }

    QString folder() const { return home.path() + QStringLiteral("/Pindory"); }
    QString file() const { return NoteStore::recoveryFilePath(home.databasePath()); }

    // The files set aside, by name.
    QStringList aside() const
    {
        return QDir(folder()).entryList({ QStringLiteral("pindory-recovery-*.json") },
            QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    test::TemporaryDataHome home;
    FakeSecretStore secrets;
    ManualClock clock { startTime };
    std::unique_ptr<NoteStore> store;
    QStringList logLines;
    LogCapture logCapture { logLines };

private:
    std::unique_ptr<SQLite::Database> m_raw;
};

} // namespace

TEST_F(RecoveryFileTest, AFileTheStartCannotUseIsSetAsideUnreadAndTheNextQuitUnderALockKeepsBoth)
{
    enum class Outcome {
        // Moved aside as it is; none of its changes written.
        setAside,
        // Its good changes written (the setting), the rest refused; moved aside as it is.
        partly,
        // Removed: nothing to keep.
        removed,
    };
    struct Case {
        const char* name;
        std::function<void(const QString& path, const QUuid& note)> damage;
        Outcome outcome;
    };
    FakeSecretStore otherSecrets;
    const Case cases[] = {
        { "truncated",
            [](const QString& path, const QUuid&) {
                QFile file(path);
                ASSERT_TRUE(file.resize(file.size() / 2));
            },
            Outcome::setAside },
        { "symbolic link",
            [this](const QString& path, const QUuid&) {
                const QString target = home.path() + QStringLiteral("/elsewhere.json");
                ASSERT_TRUE(QFile::rename(path, target));
                ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
            },
            Outcome::setAside },
        { "newer format",
            [](const QString& path, const QUuid&) {
                QJsonObject root = readJson(path);
                root[QLatin1String("pindoryRecovery")] = RecoveryFile::format + 1;
                writeJson(path, root);
            },
            Outcome::setAside },
        { "sealed under another key",
            [&otherSecrets](const QString& path, const QUuid& note) {
                Note sealed;
                sealed.id = note;
                sealed.title = QStringLiteral("other key");
                sealed.body = QStringLiteral("sealed elsewhere");
                sealed.updatedAt = startTime + 5;
                RecoveryFile(path).write(
                    { PendingWrites::Change::save(sealed),
                        PendingWrites::Change::setting(QStringLiteral("edge"), QStringLiteral("left")) },
                    CryptoBox(otherSecrets));
            },
            Outcome::setAside },
        { "directory",
            [](const QString& path, const QUuid&) {
                ASSERT_TRUE(QFile::remove(path));
                ASSERT_TRUE(QDir().mkdir(path));
                writeBytes(path + QStringLiteral("/inside"), "kept");
            },
            Outcome::setAside },
        { "mode 0644",
            [](const QString& path, const QUuid&) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0); },
            Outcome::setAside },
        { "mode 0000",
            [](const QString& path, const QUuid&) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0); },
            Outcome::setAside },
        { "of another user",
            [](const QString& path, const QUuid&) {
                // Only where this user may give a file away.
                [[maybe_unused]] const int given
                    = ::chown(QFile::encodeName(path).constData(), ::geteuid() + 1, static_cast<gid_t>(-1));
            },
            Outcome::setAside },
        { "larger than 64 MB",
            [](const QString& path, const QUuid&) {
                ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), RecoveryFile::largestSize + 1), 0);
            },
            Outcome::setAside },
        { "numeric title", [](const QString& path, const QUuid&) { setSavedField(path, QStringLiteral("title"), 42); },
            Outcome::partly },
        { "width \"wide\"",
            [](const QString& path, const QUuid&) {
                setSavedField(path, QStringLiteral("width"), QStringLiteral("wide"));
            },
            Outcome::partly },
        { "pinned \"yes\"",
            [](const QString& path, const QUuid&) {
                setSavedField(path, QStringLiteral("pinned"), QStringLiteral("yes"));
            },
            Outcome::partly },
        { "body not base64",
            [](const QString& path, const QUuid&) {
                setSavedField(path, QStringLiteral("body_nonce"), QStringLiteral("not base64!"));
            },
            Outcome::partly },
        { "unknown id",
            [](const QString& path, const QUuid&) {
                setSavedField(path, QStringLiteral("id"), NoteRecord::idText(QUuid::createUuid()));
            },
            Outcome::partly },
        { "no changes",
            [](const QString& path, const QUuid&) {
                writeJson(path,
                    QJsonObject { { QLatin1String("pindoryRecovery"), RecoveryFile::format },
                        { QLatin1String("changes"), QJsonArray {} } });
            },
            Outcome::removed },
    };

    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        for (const QString& name : aside() + QStringList { QFileInfo(file()).fileName() }) {
            removeItem(folder() + QLatin1Char('/') + name);
        }
        QFile::remove(home.path() + QStringLiteral("/elsewhere.json"));
        open();
        store.reset();
        takeWrites();
        raw().exec("DELETE FROM notes; DELETE FROM settings");
        clock.advance(100);

        // A note as stored, and a recovery file with a newer title and a setting.
        QUuid note;
        {
            NoteStore& s = open();
            note = s.createNote(NoteColor::yellow, Rect { 0, 0, 280, 360 }, QStringLiteral("0")).id;
            s.updateTitle(note, QStringLiteral("stored"));
            clock.advance(0);
            refuseWrites();
            clock.advance(1);
            s.updateTitle(note, QStringLiteral("kept title"));
            s.setSetting(QStringLiteral("edge"), QStringLiteral("left"));
            s.finishPendingWrites();
        }
        store.reset();
        takeWrites();
        ASSERT_TRUE(QFileInfo(file()).isFile());
        const QByteArray before = identity(file());
        testCase.damage(file(), note);
        const QByteArray damaged = identity(file());
        if (damaged == before) {
            std::cout << "[   NOTE   ] " << testCase.name << ": cannot be made here\n";
            continue;
        }

        logLines.clear();
        clock.advance(1);
        NoteStore& s = open();
        const QString log = logLines.join(QLatin1Char('\n'));
        EXPECT_EQ(s.note(note)->title, QStringLiteral("stored")) << log.toStdString();
        EXPECT_EQ(s.setting(QStringLiteral("edge")).has_value(), testCase.outcome == Outcome::partly);
        EXPECT_EQ(identity(file()), "absent") << log.toStdString();
        const QStringList setAside = aside();
        if (testCase.outcome == Outcome::removed) {
            EXPECT_TRUE(setAside.isEmpty()) << log.toStdString();
            continue;
        }
        ASSERT_EQ(setAside.size(), 1) << log.toStdString();
        const QString asidePath = folder() + QLatin1Char('/') + setAside[0];
        EXPECT_EQ(identity(asidePath), damaged);
        EXPECT_TRUE(log.contains(asidePath)) << log.toStdString();
        EXPECT_FALSE(log.contains(QLatin1String("kept title"))) << log.toStdString();

        // The next quit under a lock keeps its changes in a new file and the
        // file set aside as it is.
        refuseWrites();
        clock.advance(1);
        s.updateTitle(note, QStringLiteral("second quit"));
        s.finishPendingWrites();
        EXPECT_EQ(aside(), setAside);
        EXPECT_EQ(identity(asidePath), damaged);
        ASSERT_TRUE(QFileInfo(file()).isFile());
        store.reset();
        takeWrites();
        EXPECT_EQ(open().note(note)->title, QStringLiteral("second quit"));
        EXPECT_EQ(identity(asidePath), damaged);
    }
}

TEST_F(RecoveryFileTest, WhatIsWrittenIsReadBackWholeWithEveryColumn)
{
    Note full;
    full.id = QUuid::createUuid();
    full.title = QStringLiteral("Shopping");
    full.body = QStringLiteral("- [ ] oat milk\nhttps://example.org/\u00e9");
    full.color = NoteColor::purple;
    full.font = QStringLiteral("Serif");
    full.fontSize = 15.5;
    full.tags = { QStringLiteral("a/b"), QStringLiteral("x") };
    full.state = NoteState::archived;
    full.pinned = true;
    full.sortOrder = -3.25;
    full.frame = Rect { 10.5, -20, 280, 360 };
    full.displayID = QStringLiteral("0A1B2C3D");
    full.createdAt = 1'700'000'000.123;
    full.updatedAt = 1'700'000'100.987;
    Note plain = full;
    plain.id = QUuid::createUuid();
    plain.font.reset();
    plain.fontSize.reset();
    plain.tags.clear();
    const QList<PendingWrites::Change> written = {
        PendingWrites::Change::save(full, true),
        PendingWrites::Change::save(plain),
        PendingWrites::Change::remove(full.id, 1'700'000'200.5),
        PendingWrites::Change::setting(QStringLiteral("edge"), QStringLiteral("left")),
    };
    QDir().mkpath(folder());
    const CryptoBox crypto(secrets);
    RecoveryFile(file()).write(written, crypto);

    const RecoveryFile::Contents read = RecoveryFile(file()).read(crypto);
    EXPECT_TRUE(read.present);
    EXPECT_TRUE(read.problem.isEmpty()) << read.problem.toStdString();
    EXPECT_TRUE(read.refused.isEmpty()) << read.refused.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(read.changes.size(), written.size());
    for (qsizetype i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(i);
        const PendingWrites::Change& before = written[i];
        const PendingWrites::Change& after = read.changes[i];
        EXPECT_EQ(after.kind, before.kind);
        EXPECT_EQ(after.note, before.note);
        EXPECT_EQ(after.creates, before.creates);
        EXPECT_EQ(after.id, before.id);
        EXPECT_EQ(after.madeAt, before.madeAt);
        EXPECT_EQ(after.key, before.key);
        EXPECT_EQ(after.value, before.value);
    }
    struct stat status = {};
    ASSERT_EQ(::lstat(QFile::encodeName(file()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file is left";
}

TEST_F(RecoveryFileTest, AFifoInItsPlaceDoesNotHoldTheStart)
{
    QDir().mkpath(folder());
    ASSERT_EQ(::mkfifo(QFile::encodeName(file()).constData(), 0600), 0);
    NoteStore& s = open();
    EXPECT_TRUE(s.notes().isEmpty());
    ASSERT_EQ(aside().size(), 1);
    struct stat status = {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder() + QLatin1Char('/') + aside()[0]).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// Runs of the store, some of them while the database refuses every write, with
// the recovery file moved away between runs (a start that cannot see it) and
// brought back later, and foreign things put in its place, against a plain
// model of the database and of what must be kept. After every start:
// - the notes are the model's, where a replayed change counts only when no
//   row was changed after it, and never makes a note it did not create;
// - every foreign thing and every file of ours that was not wholly written is
//   still there, as it was, under a name of its own;
// - nothing is left at the recovery file's path.
TEST_F(RecoveryFileTest, RandomRunsKeepEveryFileAndReloadAsTheModel)
{
    struct Change {
        bool remove = false;
        QUuid id;
        QString title;
        std::int64_t at = 0;
        bool creates = false;
    };
    struct Row {
        QString title;
        std::int64_t updatedAt = 0;
    };
    std::map<QUuid, Row> database;
    std::optional<std::vector<Change>> ours;
    std::optional<std::vector<Change>> stashed;
    QList<QByteArray> keptAside;
    const QString away = home.path() + QStringLiteral("/away.json");

    std::mt19937 random(20261215);
    const auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
    const auto foreignThing = [&](const QString& path) {
        switch (std::uniform_int_distribution<int>(0, 3)(random)) {
        case 0:
            QDir().mkdir(path);
            break;
        case 1:
            ASSERT_EQ(::symlink("nowhere", QFile::encodeName(path).constData()), 0);
            break;
        case 2:
            writeBytes(path, "{\"pindoryRecovery\":1,\"chan");
            ::chmod(QFile::encodeName(path).constData(), 0600);
            break;
        default:
            writeBytes(path, "{\"pindoryRecovery\":1,\"changes\":[]}");
            ::chmod(QFile::encodeName(path).constData(), 0644);
            break;
        }
    };
    int counter = 0;

    for (int run = 0; run < 60; ++run) {
        SCOPED_TRACE(run);
        // What the start should make of the file at the path.
        if (ours) {
            bool whole = true;
            for (const Change& change : *ours) {
                const auto row = database.find(change.id);
                if (row != database.end() && row->second.updatedAt > change.at) {
                    whole = false;
                } else if (change.remove) {
                    database.erase(change.id);
                } else if (row == database.end() && !change.creates) {
                    whole = false;
                } else {
                    database[change.id] = Row { change.title, change.at };
                }
            }
            if (!whole) {
                keptAside.append(identity(file()));
            }
            ours.reset();
        } else if (identity(file()) != "absent") {
            keptAside.append(identity(file()));
        }

        clock.advance(1);
        NoteStore& s = open();
        std::map<QUuid, QString> shown;
        for (const Note& note : s.notes()) {
            shown[note.id] = note.title;
        }
        std::map<QUuid, QString> expected;
        for (const auto& [id, row] : database) {
            expected[id] = row.title;
        }
        ASSERT_EQ(shown, expected) << logLines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(identity(file()), "absent");
        QList<QByteArray> present;
        for (const QString& name : aside()) {
            present.append(identity(folder() + QLatin1Char('/') + name));
        }
        for (const QByteArray& kept : std::as_const(keptAside)) {
            ASSERT_TRUE(present.removeOne(kept)) << kept.toStdString();
        }

        // Edits, written or (the database refusing) pending.
        const bool refused = chance(50);
        if (refused) {
            refuseWrites();
        }
        std::vector<Change> pending;
        const int edits = std::uniform_int_distribution<int>(1, 6)(random);
        for (int i = 0; i < edits; ++i) {
            clock.advance(1);
            const std::int64_t now = NoteRecord::milliseconds(clock.now());
            const QList<Note> notes = s.notes();
            Change change;
            change.at = now;
            const int what = notes.isEmpty() ? 0 : std::uniform_int_distribution<int>(0, 5)(random);
            if (what == 0) {
                change.id = s.createNote(NoteColor::yellow, Rect { 0, 0, 280, 360 }, QStringLiteral("0")).id;
                change.creates = true;
            } else {
                change.id = notes[std::uniform_int_distribution<qsizetype>(0, notes.size() - 1)(random)].id;
                if (what == 1) {
                    change.remove = true;
                    s.deleteNote(change.id);
                } else {
                    change.title = QStringLiteral("title %1").arg(++counter);
                    s.updateTitle(change.id, change.title);
                }
            }
            if (refused) {
                pending.push_back(change);
            } else if (change.remove) {
                database.erase(change.id);
            } else {
                database[change.id] = Row { change.title, change.at };
            }
        }
        // Something comes into the file's place while the program runs.
        if (refused && chance(20)) {
            foreignThing(file());
            keptAside.append(identity(file()));
        }
        s.finishPendingWrites();
        store.reset();
        takeWrites();
        if (!pending.empty()) {
            ours = pending;
            struct stat status = {};
            ASSERT_EQ(::lstat(QFile::encodeName(file()).constData(), &status), 0);
            EXPECT_TRUE(S_ISREG(status.st_mode));
            EXPECT_EQ(status.st_mode & 07777, 0600u);
        }

        // Between runs: the file goes where the next start cannot see it,
        // comes back, or something else takes its place.
        if (ours && !stashed && chance(30)) {
            ASSERT_TRUE(QFile::rename(file(), away));
            stashed = std::move(ours);
            ours.reset();
        } else if (!ours && stashed && chance(40)) {
            ASSERT_TRUE(QFile::rename(away, file()));
            ours = std::move(stashed);
            stashed.reset();
        } else if (!ours && chance(15)) {
            foreignThing(file());
        }
    }
}
