#include "PindoryDatabase.h"
#include "AppPaths.h"
#include "StoreTestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

using namespace pindory;
using pindory::test::rows;

namespace {

QStringList strings(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items) {
        list.append(QString::fromUtf8(item));
    }
    return list;
}

unsigned permissions(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return 0;
    }
    return info.st_mode & 07777;
}

// The schema of a freshly migrated database, as SQLite itself describes it.
void expectCurrentSchema(SQLite::Database& db)
{
    EXPECT_EQ(rows(db,
                  QStringLiteral("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
                                 "AND name <> 'pindory_migrations' ORDER BY rowid")),
        strings({ "table|notes", "index|notes_state_sort_order", "index|notes_updated_at", "table|settings" }));

    // cid|name|type|notnull|default|pk
    EXPECT_EQ(rows(db, QStringLiteral("PRAGMA table_info(notes)")),
        strings({ "0|id|TEXT|0|NULL|1", "1|title|TEXT|1|NULL|0", "2|body_ciphertext|BLOB|1|NULL|0",
            "3|body_nonce|BLOB|1|NULL|0", "4|color|TEXT|1|NULL|0", "5|font|TEXT|0|NULL|0",
            "6|font_size|DOUBLE|0|NULL|0", "7|tags_json|TEXT|1|NULL|0", "8|state|TEXT|1|NULL|0",
            "9|pinned|BOOLEAN|1|NULL|0", "10|sort_order|DOUBLE|1|NULL|0", "11|pos_x|DOUBLE|1|NULL|0",
            "12|pos_y|DOUBLE|1|NULL|0", "13|width|DOUBLE|1|NULL|0", "14|height|DOUBLE|1|NULL|0",
            "15|display_id|TEXT|1|NULL|0", "16|created_at|INTEGER|1|NULL|0", "17|updated_at|INTEGER|1|NULL|0",
            "18|tombstone_at|INTEGER|0|NULL|0" }));
    EXPECT_EQ(rows(db, QStringLiteral("PRAGMA table_info(settings)")),
        strings({ "0|key|TEXT|0|NULL|1", "1|value|TEXT|1|NULL|0" }));
    EXPECT_EQ(
        rows(db, QStringLiteral("PRAGMA table_info(pindory_migrations)")), strings({ "0|identifier|TEXT|1|NULL|1" }));

    // name|unique|origin, then the columns of each index in order.
    EXPECT_EQ(rows(db, QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list('notes') ORDER BY name")),
        strings({ "notes_state_sort_order|0|c", "notes_updated_at|0|c", "sqlite_autoindex_notes_1|1|pk" }));
    EXPECT_EQ(rows(db, QStringLiteral("SELECT seqno, name FROM pragma_index_info('notes_state_sort_order')")),
        strings({ "0|state", "1|sort_order" }));
    EXPECT_EQ(rows(db, QStringLiteral("SELECT seqno, name FROM pragma_index_info('notes_updated_at')")),
        strings({ "0|updated_at" }));
    EXPECT_EQ(rows(db, QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list('settings')")),
        strings({ "sqlite_autoindex_settings_1|1|pk" }));

    EXPECT_EQ(rows(db, QStringLiteral("SELECT identifier FROM pindory_migrations")), strings({ "v1" }));
    EXPECT_EQ(rows(db, QStringLiteral("SELECT count(*) FROM notes")), strings({ "0" }));
    EXPECT_EQ(rows(db, QStringLiteral("SELECT count(*) FROM settings")), strings({ "0" }));
}

} // namespace

TEST(PindoryDatabase, InMemoryDatabaseHasTheCurrentSchema)
{
    auto database = PindoryDatabase::openInMemory();
    expectCurrentSchema(database->connection());
}

namespace {

constexpr const char* childVariable = "PINDORY_FILE_PATH_CHILD";
constexpr const char* filePathLine = "filePath=";

// PindoryDatabase::filePath() as a program started with dataHome as its
// XDG_DATA_HOME sees it (a child run of this test program).
QString filePathUnder(const QString& dataHome)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    environment.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=PindoryDatabaseChild.*") });
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        child.kill();
        return QStringLiteral("(the child run failed)");
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith(filePathLine)) {
            return QFile::decodeName(line.mid(static_cast<qsizetype>(std::strlen(filePathLine))));
        }
    }
    return QStringLiteral("(no path reported)");
}

} // namespace

// The child's side; skipped unless filePathUnder started it.
TEST(PindoryDatabaseChild, ReportsTheFilePath)
{
    if (!qEnvironmentVariableIsSet(childVariable)) {
        GTEST_SKIP() << "started by filePathUnder only";
    }
    std::printf("%s%s\n", filePathLine, QFile::encodeName(PindoryDatabase::filePath()).constData());
}

TEST(PindoryDatabase, FileLivesInAPrivateFolderOfTheDataHome)
{
    test::TemporaryDataHome home;
    EXPECT_EQ(filePathUnder(home.path()), home.databasePath());
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/Pindory"))) << "filePath creates nothing";

    auto database = PindoryDatabase::open(home.databasePath());
    expectCurrentSchema(database->connection());
    EXPECT_EQ(permissions(home.path() + QStringLiteral("/Pindory")), 0700u);
    EXPECT_EQ(permissions(home.databasePath()), 0600u);
    EXPECT_EQ(permissions(home.databasePath() + QStringLiteral("-wal")), 0600u);
    EXPECT_EQ(rows(database->connection(), QStringLiteral("PRAGMA journal_mode")), strings({ "wal" }));
    EXPECT_EQ(rows(database->connection(), QStringLiteral("PRAGMA synchronous")), strings({ "2" })) << "FULL";
}

TEST(PindoryDatabase, MissingDataHomeIsCreated)
{
    test::TemporaryDataHome home;
    const QString nested = home.path() + QStringLiteral("/deeper/share");
    auto database = PindoryDatabase::open(filePathUnder(nested));
    EXPECT_TRUE(QFileInfo::exists(nested + QStringLiteral("/Pindory/pindory.sqlite")));
}

TEST(PindoryDatabase, UnusableLocationFailsTheOpening)
{
    test::TemporaryDataHome home;
    // "Pindory" is taken by a plain file, so the folder cannot be made.
    QFile blocker(home.path() + QStringLiteral("/Pindory"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(PindoryDatabase::open(home.databasePath()), PlatformFileError);
}

TEST(PindoryDatabase, ReopeningRunsNoMigrationAndChangesNothing)
{
    test::TemporaryDataHome home;
    QStringList before;
    {
        auto database = PindoryDatabase::open(home.databasePath());
        database->connection().exec(
            "INSERT INTO settings (key, value) VALUES ('edge', 'left');"
            "INSERT INTO notes VALUES ('0E9F0E94-5DB8-4E3F-9E1B-2C4C9A6B3D10', 't', x'00', x'01', 'blue', NULL, "
            "NULL, '[]', 'active', 1, 2.5, 1, 2, 3, 4, '0', 5, 6, NULL)");
        before = test::dump(database->connection());
    }
    auto reopened = PindoryDatabase::open(home.databasePath());
    const int changesBefore = reopened->connection().getTotalChanges();
    EXPECT_EQ(test::dump(reopened->connection()), before);
    EXPECT_EQ(changesBefore, 0) << "opening wrote rows";
    EXPECT_EQ(
        rows(reopened->connection(), QStringLiteral("SELECT identifier FROM pindory_migrations")), strings({ "v1" }));
}
