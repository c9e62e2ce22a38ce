#include "PendingWrites.h"

#include "AppPaths.h"
#include "CryptoBox.h"
#include "NoteRecord.h"
#include "Utf8Text.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace pindory {

namespace {

constexpr int recoveryFormat = 1;

[[noreturn]] void throwFileError(const char* what, const QString& path)
{
    throw PlatformFileError(
        std::string(what) + " " + QFile::encodeName(path).toStdString() + ": " + std::strerror(errno));
}

QJsonObject recordObject(const NoteRecord& record)
{
    QJsonObject object;
    object[QLatin1String("id")] = record.id;
    object[QLatin1String("title")] = record.title;
    object[QLatin1String("body_ciphertext")] = QString::fromLatin1(record.bodyCiphertext.toBase64());
    object[QLatin1String("body_nonce")] = QString::fromLatin1(record.bodyNonce.toBase64());
    object[QLatin1String("color")] = record.color;
    object[QLatin1String("font")] = record.font ? QJsonValue(*record.font) : QJsonValue();
    object[QLatin1String("font_size")] = record.fontSize ? QJsonValue(*record.fontSize) : QJsonValue();
    object[QLatin1String("tags_json")] = record.tagsJson;
    object[QLatin1String("state")] = record.state;
    object[QLatin1String("pinned")] = record.pinned;
    object[QLatin1String("sort_order")] = record.sortOrder;
    object[QLatin1String("pos_x")] = record.posX;
    object[QLatin1String("pos_y")] = record.posY;
    object[QLatin1String("width")] = record.width;
    object[QLatin1String("height")] = record.height;
    object[QLatin1String("display_id")] = record.displayId;
    object[QLatin1String("created_at")] = static_cast<qint64>(record.createdAt);
    object[QLatin1String("updated_at")] = static_cast<qint64>(record.updatedAt);
    return object;
}

NoteRecord recordFrom(const QJsonObject& object)
{
    NoteRecord record;
    record.id = object[QLatin1String("id")].toString();
    record.title = object[QLatin1String("title")].toString();
    record.bodyCiphertext = QByteArray::fromBase64(object[QLatin1String("body_ciphertext")].toString().toLatin1());
    record.bodyNonce = QByteArray::fromBase64(object[QLatin1String("body_nonce")].toString().toLatin1());
    record.color = object[QLatin1String("color")].toString();
    if (const QJsonValue font = object[QLatin1String("font")]; font.isString()) {
        record.font = font.toString();
    }
    if (const QJsonValue size = object[QLatin1String("font_size")]; size.isDouble()) {
        record.fontSize = size.toDouble();
    }
    record.tagsJson = object[QLatin1String("tags_json")].toString();
    record.state = object[QLatin1String("state")].toString();
    record.pinned = object[QLatin1String("pinned")].toBool();
    record.sortOrder = object[QLatin1String("sort_order")].toDouble();
    record.posX = object[QLatin1String("pos_x")].toDouble();
    record.posY = object[QLatin1String("pos_y")].toDouble();
    record.width = object[QLatin1String("width")].toDouble();
    record.height = object[QLatin1String("height")].toDouble();
    record.displayId = object[QLatin1String("display_id")].toString();
    record.createdAt = object[QLatin1String("created_at")].toInteger();
    record.updatedAt = object[QLatin1String("updated_at")].toInteger();
    return record;
}

// Writes bytes to a new owner-only file beside path, then renames it into place.
void writeWhole(const QString& path, const QByteArray& bytes)
{
    const QString temporary = path + QStringLiteral(".new");
    const QByteArray native = QFile::encodeName(temporary);
    ::unlink(native.constData());
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        throwFileError("cannot create", temporary);
    }
    bool written = ::fchmod(fd, 0600) == 0;
    qsizetype offset = 0;
    while (written && offset < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + offset, static_cast<size_t>(bytes.size() - offset));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        written = n > 0;
        offset += written ? n : 0;
    }
    written = written && ::fsync(fd) == 0;
    int failure = errno;
    ::close(fd);
    if (written && ::rename(native.constData(), QFile::encodeName(path).constData()) != 0) {
        written = false;
        failure = errno;
    }
    if (!written) {
        ::unlink(native.constData());
        errno = failure;
        throwFileError("cannot write", path);
    }
    const int folder
        = ::open(QFile::encodeName(QFileInfo(path).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

// Writes one change; record is the sealed row of a save.
void writeChange(SQLite::Database& db, const PendingWrites::Change& change, const std::optional<NoteRecord>& record)
{
    switch (change.kind) {
    case PendingWrites::Change::Kind::save:
        record->save(db);
        break;
    case PendingWrites::Change::Kind::remove:
        NoteRecord::deleteRow(db, NoteRecord::idText(change.id));
        break;
    case PendingWrites::Change::Kind::setting: {
        SQLite::Statement upsert(db,
            "INSERT INTO settings (key, value) VALUES (?, ?)\n"
            "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        Utf8Text::bind(upsert, 1, change.key);
        Utf8Text::bind(upsert, 2, change.value);
        upsert.exec();
        break;
    }
    }
}

} // namespace

PendingWrites::Change PendingWrites::Change::save(const Note& note)
{
    Change change;
    change.kind = Kind::save;
    change.note = note;
    change.id = note.id;
    return change;
}

PendingWrites::Change PendingWrites::Change::remove(const QUuid& id)
{
    Change change;
    change.kind = Kind::remove;
    change.id = id;
    return change;
}

PendingWrites::Change PendingWrites::Change::setting(const QString& key, const QString& value)
{
    Change change;
    change.kind = Kind::setting;
    change.key = key;
    change.value = value;
    return change;
}

void PendingWrites::add(Change change)
{
    if (!m_changes.isEmpty()) {
        Change& last = m_changes.last();
        const bool sameRow
            = change.kind == Change::Kind::save && last.kind == Change::Kind::save && last.id == change.id;
        const bool sameKey
            = change.kind == Change::Kind::setting && last.kind == Change::Kind::setting && last.key == change.key;
        if (sameRow || sameKey) {
            last = std::move(change);
            return;
        }
    }
    m_changes.append(std::move(change));
}

bool PendingWrites::concerns(const QUuid& id) const
{
    return std::any_of(m_changes.cbegin(), m_changes.cend(),
        [&](const Change& change) { return change.kind != Change::Kind::setting && change.id == id; });
}

std::optional<QString> PendingWrites::setting(const QString& key) const
{
    for (auto change = m_changes.crbegin(); change != m_changes.crend(); ++change) {
        if (change->kind == Change::Kind::setting && change->key == key) {
            return change->value;
        }
    }
    return std::nullopt;
}

bool PendingWrites::refusesForGood(int resultCode)
{
    switch (resultCode & 0xff) {
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
        return true;
    default:
        // A lock, a full disk, an I/O error, a database that is not what it
        // was: none is the change's own, and every change would meet it.
        return false;
    }
}

QList<PendingWrites::Refusal> PendingWrites::writeTo(SQLite::Database& db, const CryptoBox& crypto) const
{
    // Sealed before the lock is taken, so that it is held briefly.
    std::vector<std::optional<NoteRecord>> records;
    records.reserve(static_cast<size_t>(m_changes.size()));
    for (const Change& change : m_changes) {
        records.push_back(change.kind == Change::Kind::save ? std::optional(NoteRecord::fromNote(change.note, crypto))
                                                            : std::nullopt);
    }
    std::vector<std::optional<QString>> refused(static_cast<size_t>(m_changes.size()));
    // A refusal that ends the whole transaction (a trigger's RAISE(ROLLBACK))
    // starts it again without that change; each pass refuses one more change
    // or commits.
    for (bool again = true; again;) {
        again = false;
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        for (qsizetype i = 0; i < m_changes.size() && !again; ++i) {
            const auto at = static_cast<size_t>(i);
            if (refused.at(at)) {
                continue;
            }
            db.exec("SAVEPOINT change");
            try {
                writeChange(db, m_changes.at(i), records.at(at));
            } catch (const SQLite::Exception& error) {
                if (!refusesForGood(error.getErrorCode())) {
                    throw;
                }
                refused.at(at) = QString::fromUtf8(error.what());
                if (sqlite3_get_autocommit(db.getHandle()) != 0) {
                    again = true;
                    continue;
                }
                db.exec("ROLLBACK TO change");
            }
            db.exec("RELEASE change");
        }
        if (!again) {
            transaction.commit();
        }
    }
    QList<Refusal> refusals;
    for (qsizetype i = 0; i < m_changes.size(); ++i) {
        if (const std::optional<QString>& reason = refused.at(static_cast<size_t>(i))) {
            refusals.append(Refusal { m_changes.at(i), *reason });
        }
    }
    return refusals;
}

QString PendingWrites::recoveryFilePath(const QString& databasePath)
{
    return QFileInfo(databasePath).path() + QStringLiteral("/pindory-recovery.json");
}

void PendingWrites::saveRecoveryFile(const QString& path, const CryptoBox& crypto) const
{
    QJsonArray changes;
    for (const Change& change : m_changes) {
        QJsonObject entry;
        switch (change.kind) {
        case Change::Kind::save:
            entry[QLatin1String("save")] = recordObject(NoteRecord::fromNote(change.note, crypto));
            break;
        case Change::Kind::remove:
            entry[QLatin1String("delete")] = NoteRecord::idText(change.id);
            break;
        case Change::Kind::setting:
            entry[QLatin1String("setting")]
                = QJsonObject { { QLatin1String("key"), change.key }, { QLatin1String("value"), change.value } };
            break;
        }
        changes.append(entry);
    }
    const QJsonObject root { { QLatin1String("pindoryRecovery"), recoveryFormat },
        { QLatin1String("changes"), changes } };
    writeWhole(path, QJsonDocument(root).toJson(QJsonDocument::Compact));
}

PendingWrites PendingWrites::loadRecoveryFile(const QString& path, const CryptoBox& crypto)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw PlatformFileError(
            "cannot read " + QFile::encodeName(path).toStdString() + ": " + file.errorString().toStdString());
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    const QJsonObject root = document.object();
    if (parseError.error != QJsonParseError::NoError
        || root[QLatin1String("pindoryRecovery")].toInt() != recoveryFormat) {
        throw PlatformFileError(QFile::encodeName(path).toStdString() + " is not a recovery file of this version");
    }
    PendingWrites pending;
    for (const QJsonValue value : root[QLatin1String("changes")].toArray()) {
        const QJsonObject entry = value.toObject();
        if (entry.contains(QLatin1String("save"))) {
            pending.m_changes.append(Change::save(recordFrom(entry[QLatin1String("save")].toObject()).asNote(crypto)));
        } else if (entry.contains(QLatin1String("delete"))) {
            const QUuid id = QUuid::fromString(entry[QLatin1String("delete")].toString());
            if (id.isNull()) {
                throw PlatformFileError(QFile::encodeName(path).toStdString() + " names no note to delete");
            }
            pending.m_changes.append(Change::remove(id));
        } else if (entry.contains(QLatin1String("setting"))) {
            const QJsonObject setting = entry[QLatin1String("setting")].toObject();
            pending.m_changes.append(
                Change::setting(setting[QLatin1String("key")].toString(), setting[QLatin1String("value")].toString()));
        } else {
            throw PlatformFileError(QFile::encodeName(path).toStdString() + " holds a change of an unknown kind");
        }
    }
    return pending;
}

} // namespace pindory
