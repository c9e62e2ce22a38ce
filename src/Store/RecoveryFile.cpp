/*
 * Saves the queue of pending changes as a JSON file beside the database and reads it back later.
 * write() seals each save into the same column fields a database row holds, then replaces the file
 * whole through a temporary file, fsync and rename. read() opens the file without following a link
 * or blocking, accepts only this user's owner-only regular file, and turns each entry back into a
 * PendingWrites::Change. A malformed entry goes to refused and is skipped, while a file-wide
 * problem or an unopenable body leaves no changes at all. setAside() renames the file to a free
 * timestamped name, and dropOutdated() removes changes the database rows already supersede.
 */
#include "RecoveryFile.h"

#include "AppPaths.h"
#include "CipherError.h"
#include "CryptoBoxError.h"
#include "NoteColumns.h"
#include "NoteRecord.h"
#include "PindoryStoreError.h"
#include "Utf8Text.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLatin1String>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace pindory {

namespace {

// How many files set aside within one second get a name of their own.
constexpr int maximumAsideNames = 1000;

// The value under this key is the format number; the other keys name the parts of the root object
// and of each change entry.
const QLatin1String formatKey("pindoryRecovery");
const QLatin1String changesKey("changes");
const QLatin1String saveKey("save");
const QLatin1String createsKey("creates");
const QLatin1String deleteKey("delete");
const QLatin1String atKey("at");
const QLatin1String settingKey("setting");

// Reports errno as it stands at the throw, so a caller that has since made other calls sets errno
// back first.
[[noreturn]] void throwFileError(const char* what, const QString& path)
{
    throw PlatformFileError(
        std::string(what) + " " + QFile::encodeName(path).toStdString() + ": " + std::strerror(errno));
}

// Built from pointer and length, so the column name needs no terminating zero.
QLatin1String keyOf(std::string_view name)
{
    return QLatin1String(name.data(), static_cast<qsizetype>(name.size()));
}

// A field as JSON, and back. A value of another type than the field's is no
// value: fieldFrom() is false and the field is left as it was.
QJsonValue jsonOf(const QString& text)
{
    return text;
}

QJsonValue jsonOf(const QByteArray& bytes)
{
    // Bytes travel as base64 text, because JSON holds no raw bytes.
    return QString::fromLatin1(bytes.toBase64());
}

QJsonValue jsonOf(bool value)
{
    return value;
}

QJsonValue jsonOf(double value)
{
    return value;
}

QJsonValue jsonOf(std::int64_t value)
{
    return static_cast<qint64>(value);
}

template <typename T> QJsonValue jsonOf(const std::optional<T>& value)
{
    // An absent optional value is written as JSON null, which fieldFrom() reads back as none.
    return value ? jsonOf(*value) : QJsonValue();
}

bool fieldFrom(const QJsonValue& value, QString& text)
{
    if (!value.isString()) {
        return false;
    }
    text = value.toString();
    return true;
}

bool fieldFrom(const QJsonValue& value, QByteArray& bytes)
{
    if (!value.isString()) {
        return false;
    }
    // With AbortOnBase64DecodingErrors, a stray character fails the field instead of being skipped
    // and yielding other bytes.
    auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return false;
    }
    bytes = std::move(*decoded);
    return true;
}

bool fieldFrom(const QJsonValue& value, bool& flag)
{
    if (!value.isBool()) {
        return false;
    }
    flag = value.toBool();
    return true;
}

bool fieldFrom(const QJsonValue& value, double& number)
{
    if (!value.isDouble()) {
        return false;
    }
    number = value.toDouble();
    return true;
}

// toInteger() returns its default unless the value holds a whole number, so the two defaults
// differ only then: 1.5 gives 0 against 1 and is refused, while 42 gives 42 both times.
bool fieldFrom(const QJsonValue& value, std::int64_t& number)
{
    // A number that is no whole 64-bit number reads as either default.
    if (!value.isDouble() || value.toInteger(0) != value.toInteger(1)) {
        return false;
    }
    number = value.toInteger();
    return true;
}

template <typename T> bool fieldFrom(const QJsonValue& value, std::optional<T>& field)
{
    // A key missing from the object reads as undefined, so a missing optional field counts as
    // none, just as null does.
    if (value.isNull() || value.isUndefined()) {
        field.reset();
        return true;
    }
    T read {};
    if (!fieldFrom(value, read)) {
        return false;
    }
    field = std::move(read);
    return true;
}

const char* typeName(const QString&)
{
    return "a text";
}

const char* typeName(const QByteArray&)
{
    return "base64 text";
}

const char* typeName(bool)
{
    return "true or false";
}

const char* typeName(double)
{
    return "a number";
}

const char* typeName(std::int64_t)
{
    return "a whole number";
}

// Names the optional type as its base type plus "or null", for example "a number or null".
template <typename T> std::string typeName(const std::optional<T>&)
{
    return std::string(typeName(T {})) + " or null";
}

QJsonObject recordObject(const NoteRecord& record)
{
    QJsonObject object;
    // Each column is stored under its column name, with the member that NoteColumns pairs with it.
    NoteColumns::forEach([&](const auto& column, int) { object[keyOf(column.name)] = jsonOf(record.*column.field); });
    return object;
}

// The record of a JSON object; none, with what is wrong in wrong, when a field
// is missing or of another type.
std::optional<NoteRecord> recordFrom(const QJsonObject& object, QString& wrong)
{
    NoteRecord record;
    // Only the first field that does not read is reported; later columns are skipped once wrong is
    // set.
    NoteColumns::forEach([&](const auto& column, int) {
        if (wrong.isEmpty() && !fieldFrom(object.value(keyOf(column.name)), record.*column.field)) {
            wrong = QStringLiteral("%1 is not %2")
                        .arg(keyOf(column.name), QString::fromStdString(std::string(typeName(record.*column.field))));
        }
    });
    if (!wrong.isEmpty()) {
        return std::nullopt;
    }
    return record;
}

// Syncing the folder makes a rename or unlink inside it last through a crash; a folder that does
// not open is passed over.
void syncFolder(const QString& path)
{
    const int folder
        = ::open(QFile::encodeName(QFileInfo(path).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

// Writes bytes to a new owner-only file beside path, then renames it into place.
void writeWhole(const QString& path, const QByteArray& bytes)
{
    // mkostemp replaces the trailing XXXXXX with a unique suffix in place, so temporary then holds
    // the real name to rename or unlink.
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        throwFileError("cannot create a file beside", path);
    }
    bool written = ::fchmod(fd, 0600) == 0;
    qsizetype offset = 0;
    // Loops because a write may take only part of the bytes; a return of 0 counts as a failure, so
    // the loop cannot spin.
    while (written && offset < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + offset, static_cast<size_t>(bytes.size() - offset));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        written = n > 0;
        offset += written ? n : 0;
    }
    written = written && ::fsync(fd) == 0;
    // Kept before close(), which may change errno, so the error thrown is the one that failed the
    // write.
    int failure = errno;
    ::close(fd);
    // The rename comes only after the fsync, so path holds either the old file or the whole new
    // one, never part of it.
    if (written && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        written = false;
        failure = errno;
    }
    if (!written) {
        ::unlink(temporary.constData());
        errno = failure;
        throwFileError("cannot write", path);
    }
    syncFolder(path);
}

// Why an opened file may not be read; empty when it may.
QString refusalOf(const struct stat& status)
{
    // Checked on the opened descriptor, so the tests apply to the very file that will be read.
    if (S_ISDIR(status.st_mode)) {
        return QStringLiteral("is a directory");
    }
    if (!S_ISREG(status.st_mode)) {
        return QStringLiteral("is not a regular file");
    }
    if (status.st_uid != ::geteuid()) {
        return QStringLiteral("belongs to another user");
    }
    // The mode must be exactly 0600; a file with mode 0644 is refused with "has mode 0644, not
    // 0600", printed as four octal digits.
    if ((status.st_mode & 07777) != 0600) {
        return QStringLiteral("has mode %1, not 0600").arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'));
    }
    if (status.st_size > RecoveryFile::largestSize) {
        return QStringLiteral("is larger than 64 MB");
    }
    return {};
}

// Up to largestSize + 1 bytes of the file; none when it cannot be read.
std::optional<QByteArray> readAll(int fd, QString& problem)
{
    QByteArray bytes;
    char buffer[65536];
    // A file of exactly largestSize bytes ends on a read of 0 and is returned; one more byte
    // pushes the size past the limit and ends the loop as too large, even when the file grew after
    // fstat.
    while (bytes.size() <= RecoveryFile::largestSize) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            problem = QStringLiteral("cannot be read: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return std::nullopt;
        }
        if (n == 0) {
            return bytes;
        }
        bytes.append(buffer, n);
    }
    problem = QStringLiteral("is larger than 64 MB");
    return std::nullopt;
}

// Reads one change into contents; a body that does not open sets the problem.
void readChange(const QJsonValue& value, qsizetype place, const CryptoBox& crypto, RecoveryFile::Contents& contents)
{
    // Entries are named from 1 in messages, so the first array element is "change 1".
    const QString name = QStringLiteral("change %1").arg(place + 1);
    if (!value.isObject()) {
        contents.refused.append(name + QStringLiteral(" is not an object"));
        return;
    }
    const QJsonObject entry = value.toObject();
    // Kinds are tried in the order save, delete, setting, so an entry holding more than one key is
    // read as the first of them.
    if (entry.contains(saveKey)) {
        if (!entry.value(saveKey).isObject()) {
            contents.refused.append(name + QStringLiteral(": save is not an object"));
            return;
        }
        QString wrong;
        const std::optional<NoteRecord> record = recordFrom(entry.value(saveKey).toObject(), wrong);
        bool creates = false;
        if (!record) {
            contents.refused.append(name + QStringLiteral(": ") + wrong);
            return;
        }
        // A missing creates field leaves false; any other value that is not a bool refuses the
        // entry.
        if (!fieldFrom(entry.value(createsKey), creates) && !entry.value(createsKey).isUndefined()) {
            contents.refused.append(name + QStringLiteral(": creates is not true or false"));
            return;
        }
        // A row whose id, colour or state does not read refuses only this entry. A body that does
        // not open sets problem, which stops the loop in read() and drops every change.
        try {
            contents.changes.append(PendingWrites::Change::save(record->asNote(crypto), creates));
        } catch (const PindoryStoreError&) {
            contents.refused.append(name + QStringLiteral(": its id, colour or state is none this program knows"));
        } catch (const CipherError&) {
            contents.problem = QStringLiteral("holds a body that does not open with this user's key");
        } catch (const CryptoBoxError&) {
            contents.problem = QStringLiteral("holds a body that does not open with this user's key");
        }
        return;
    }
    if (entry.contains(deleteKey)) {
        const QJsonValue idValue = entry.value(deleteKey);
        const std::optional<QUuid> id = idValue.isString() ? NoteRecord::idFromText(idValue.toString()) : std::nullopt;
        // Without a time (a file of an earlier version) the delete counts as
        // older than any row.
        std::int64_t at = 0;
        if (!id) {
            contents.refused.append(name + QStringLiteral(": delete names no note"));
        } else if (!entry.value(atKey).isUndefined() && !fieldFrom(entry.value(atKey), at)) {
            contents.refused.append(name + QStringLiteral(": at is not a whole number"));
        } else {
            // at is stored in milliseconds (write() stores milliseconds(madeAt)) and turned back
            // into the seconds a change holds.
            contents.changes.append(PendingWrites::Change::remove(*id, NoteRecord::seconds(at)));
        }
        return;
    }
    if (entry.contains(settingKey)) {
        // A setting that is not an object reads as an empty object, so its key and value fail and
        // the entry is refused.
        const QJsonObject setting = entry.value(settingKey).toObject();
        QString key;
        QString text;
        if (!fieldFrom(setting.value(QLatin1String("key")), key)
            || !fieldFrom(setting.value(QLatin1String("value")), text)) {
            contents.refused.append(name + QStringLiteral(": setting has no text key and value"));
        } else {
            contents.changes.append(PendingWrites::Change::setting(key, text));
        }
        return;
    }
    contents.refused.append(name + QStringLiteral(" is of no known kind"));
}

} // namespace

QString RecoveryFile::pathBeside(const QString& databasePath)
{
    return QFileInfo(databasePath).path() + QStringLiteral("/pindory-recovery.json");
}

RecoveryFile::RecoveryFile(QString path)
    : m_path(std::move(path))
{
}

RecoveryFile::Contents RecoveryFile::read(const CryptoBox& crypto) const
{
    Contents contents;
    // Not blocking: a FIFO in its place must not hold the start.
    const int fd
        = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return contents;
        }
        // Any entry that exists but does not open still counts as present, so the caller learns of
        // it through problem.
        contents.present = true;
        contents.problem = errno == ELOOP
            ? QStringLiteral("is a symbolic link")
            : QStringLiteral("cannot be opened: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return contents;
    }
    contents.present = true;
    struct stat status = {};
    std::optional<QByteArray> bytes;
    if (::fstat(fd, &status) != 0) {
        contents.problem = QStringLiteral("cannot be examined: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    } else {
        contents.problem = refusalOf(status);
    }
    if (contents.problem.isEmpty()) {
        bytes = readAll(fd, contents.problem);
    }
    ::close(fd);
    if (!bytes) {
        return contents;
    }

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        contents.problem = QStringLiteral("is not whole JSON (%1)").arg(parseError.errorString());
        return contents;
    }
    const QJsonObject root = document.object();
    const QJsonValue version = root.value(formatKey);
    std::int64_t number = 0;
    // The format number must be a whole number; a missing key or other type means the JSON is not
    // a recovery file at all.
    if (!fieldFrom(version, number)) {
        contents.problem = QStringLiteral("is not a recovery file");
        return contents;
    }
    // A newer format is reported with its number, apart from an older or unknown one.
    if (number > format) {
        contents.problem = QStringLiteral("is of a newer format (%1) than this program reads").arg(number);
        return contents;
    }
    if (number != format || !root.value(changesKey).isArray()) {
        contents.problem = QStringLiteral("is not a recovery file of a known format");
        return contents;
    }
    const QJsonArray changes = root.value(changesKey).toArray();
    // Reading stops at the first entry that sets problem.
    for (qsizetype place = 0; place < changes.size() && contents.problem.isEmpty(); ++place) {
        readChange(changes.at(place), place, crypto, contents);
    }
    // A file-wide problem keeps nothing, so changes are applied from a whole file or not at all.
    if (!contents.problem.isEmpty()) {
        contents.changes.clear();
        contents.refused.clear();
    }
    return contents;
}

bool RecoveryFile::isPresent() const
{
    struct stat status = {};
    // lstat counts any entry, a dangling symbolic link included, so such a name is never taken as
    // free.
    return ::lstat(QFile::encodeName(m_path).constData(), &status) == 0;
}

QString RecoveryFile::asideName(double now, int number) const
{
    // The stamp is UTC to the second; number 1 gives pindory-recovery-<stamp>.json, and 2 and up
    // add -2, -3 and so on before .json.
    const QString stamp = QDateTime::fromMSecsSinceEpoch(NoteRecord::milliseconds(now), Qt::UTC)
                              .toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return QFileInfo(m_path).path() + QStringLiteral("/pindory-recovery-") + stamp
        + (number > 1 ? QStringLiteral("-%1").arg(number) : QString()) + QStringLiteral(".json");
}

QString RecoveryFile::freeAsideName(double now) const
{
    // Returns the first number whose name has no entry yet.
    for (int number = 1;; ++number) {
        const QString name = asideName(now, number);
        if (!RecoveryFile(name).isPresent()) {
            return name;
        }
    }
}

QString RecoveryFile::setAside(double now) const
{
    const QByteArray from = QFile::encodeName(m_path);
    for (int number = 1; number <= maximumAsideNames; ++number) {
        const QString name = asideName(now, number);
        const QByteArray to = QFile::encodeName(name);
        // RENAME_NOREPLACE fails with EEXIST instead of overwriting a file already set aside under
        // that name.
        int moved = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        // EINVAL or ENOSYS means the flag is not supported there, so the target is looked up first
        // and a plain rename follows only when it is free.
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without the no-replace rename: look first.
            struct stat taken = {};
            if (::lstat(to.constData(), &taken) == 0) {
                errno = EEXIST;
            } else {
                moved = ::rename(from.constData(), to.constData());
            }
        }
        if (moved == 0) {
            syncFolder(m_path);
            return name;
        }
        // EEXIST moves on to the next number; any other error ends the attempt.
        if (errno != EEXIST) {
            throwFileError("cannot move aside", m_path);
        }
    }
    // Every name from 1 to maximumAsideNames in this second is taken.
    errno = EEXIST;
    throwFileError("cannot move aside", m_path);
}

void RecoveryFile::write(const QList<PendingWrites::Change>& changes, const CryptoBox& crypto) const
{
    QJsonArray entries;
    for (const PendingWrites::Change& change : changes) {
        QJsonObject entry;
        switch (change.kind) {
        case PendingWrites::Change::Kind::save:
            // The note is sealed exactly as for a database row, so the file holds the body only as
            // ciphertext and nonce.
            entry[saveKey] = recordObject(NoteRecord::fromNote(change.note, crypto));
            entry[createsKey] = change.creates;
            break;
        case PendingWrites::Change::Kind::remove:
            entry[deleteKey] = NoteRecord::idText(change.id);
            entry[atKey] = static_cast<qint64>(NoteRecord::milliseconds(change.madeAt));
            break;
        case PendingWrites::Change::Kind::setting:
            entry[settingKey]
                = QJsonObject { { QLatin1String("key"), change.key }, { QLatin1String("value"), change.value } };
            break;
        }
        entries.append(entry);
    }
    // Each call writes the whole list, replacing the previous file.
    const QJsonObject root { { formatKey, format }, { changesKey, entries } };
    writeWhole(m_path, QJsonDocument(root).toJson(QJsonDocument::Compact));
}

void RecoveryFile::remove() const
{
    // A missing file is passed over, and the folder is synced only when an entry was removed.
    if (::unlink(QFile::encodeName(m_path).constData()) == 0) {
        syncFolder(m_path);
    }
}

QStringList RecoveryFile::dropOutdated(QList<PendingWrites::Change>& changes, SQLite::Database& db)
{
    // What the database holds of each note a change names: no row, a live
    // row changed at a time (milliseconds), or a tombstone.
    struct Row {
        bool live = false;
        bool tombstone = false;
        std::int64_t updatedAt = 0;
    };
    // One entry per note named by a change; settings name no note.
    QHash<QUuid, Row> rows;
    for (const PendingWrites::Change& change : std::as_const(changes)) {
        if (change.kind != PendingWrites::Change::Kind::setting) {
            rows.insert(change.id, Row {});
        }
    }
    if (rows.isEmpty()) {
        return {};
    }
    SQLite::Statement query(db, "SELECT id, updated_at, tombstone_at IS NOT NULL FROM notes");
    while (query.executeStep()) {
        const std::optional<QUuid> id = NoteRecord::idFromText(Utf8Text::read(query.getColumn(0)));
        const auto found = id ? rows.find(*id) : rows.end();
        if (found == rows.end()) {
            continue;
        }
        if (query.getColumn(2).getInt() != 0) {
            found->tombstone = true;
        } else {
            // When several rows read as the same id, the newest live update time is kept.
            found->updatedAt = found->live ? std::max(found->updatedAt, query.getColumn(1).getInt64())
                                           : query.getColumn(1).getInt64();
            found->live = true;
        }
    }

    QStringList dropped;
    const auto drop = [&](const PendingWrites::Change& change, const char* why) {
        dropped.append(QStringLiteral("note %1: %2").arg(NoteRecord::idText(change.id), QLatin1String(why)));
        return true;
    };
    // Changes are walked in queue order, and each kept change updates its row as if it had been
    // written, so later changes of the same note are judged against it.
    changes.removeIf([&](const PendingWrites::Change& change) {
        if (change.kind == PendingWrites::Change::Kind::setting) {
            return false;
        }
        // Every id was inserted above, so this lookup never adds an entry.
        Row& row = rows[change.id];
        const std::int64_t madeAt = NoteRecord::milliseconds(change.madeAt);
        // A live row changed at 2000 ms drops a save made at 1.5 s (1500 ms); a delete read
        // without a time (0) loses to any live row changed later.
        if (row.live && row.updatedAt > madeAt) {
            return drop(change, "it was changed after this change was made");
        }
        // A kept delete leaves the note with no row, so a later creating save of it is kept.
        if (change.kind == PendingWrites::Change::Kind::remove) {
            row.live = false;
            row.tombstone = false;
            return false;
        }
        // A tombstone drops a save even when it creates; only a delete earlier in the queue clears
        // the tombstone.
        if (!row.live && row.tombstone) {
            return drop(change, "it was deleted");
        }
        if (!row.live && !change.creates) {
            return drop(change, "it no longer exists");
        }
        row.live = true;
        row.updatedAt = madeAt;
        return false;
    });
    return dropped;
}

} // namespace pindory
