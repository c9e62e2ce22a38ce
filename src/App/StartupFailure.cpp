/*
 * Turns an exception thrown while opening the note store into one log line: advice a user can act
 * on, then the exception's own text in parentheses. describe tests the exception against the known
 * error types with dynamic_cast in a fixed order, and the first match wins. Two helpers map
 * keyring statuses and SQLite result codes to advice. Every result passes through oneLine, so a
 * detail that carries line breaks still gives a single line, and an unmatched type or a failure
 * with no exception gets the same generic advice.
 */
#include "StartupFailure.h"

#include "AppPaths.h"
#include "CipherError.h"
#include "CryptoBoxError.h"
#include "LibsecretStore.h"
#include "PindoryStoreError.h"
#include "SecretStore.h"

#include <SQLiteCpp/Exception.h>

#include <sqlite3.h>

namespace pindory {

namespace {

// One line in the log, whatever the detail holds.
QString oneLine(QString text)
{
    // Both CR and LF become spaces, so "a\r\nb" turns into "a  b" with two spaces; the text is
    // taken by value, so replace works on that copy.
    return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
}

// The detail is read as UTF-8 and the whole result is flattened, advice included. For example,
// words "the disk is full: …" with detail "database or disk is full" give "the disk is full: …
// (database or disk is full)".
QString withDetail(const QString& words, const char* detail)
{
    return oneLine(words + QStringLiteral(" (") + QString::fromUtf8(detail) + QLatin1Char(')'));
}

// The statuses come from both LibsecretStore and SecretStore; any status not listed here, unknown
// ones included, gets the generic retry advice.
QString keyringWords(int status)
{
    switch (status) {
    case LibsecretStore::statusLocked:
        return QStringLiteral("the keyring is locked: unlock it and start Pindory again");
    case LibsecretStore::statusNoProvider:
        return QStringLiteral("no keyring is running (a Secret Service such as GNOME Keyring or KeePassXC): start one "
                              "and start Pindory again");
    case LibsecretStore::statusNoSessionBus:
        return QStringLiteral(
            "the keyring cannot be reached without a desktop session bus: start Pindory from your desktop session");
    case LibsecretStore::statusAccessDenied:
        return QStringLiteral("the keyring refused Pindory the key of your notes: allow it and start Pindory again");
    case LibsecretStore::statusNoCollection:
        return QStringLiteral(
            "the keyring has no default keyring to keep the key of your notes in: create one and start Pindory again");
    case SecretStore::statusDuplicateItem:
        return QStringLiteral(
            "the key of your notes appeared in the keyring while Pindory was making one: start Pindory again");
    default:
        return QStringLiteral("the keyring failed: start Pindory again, and restart the keyring if this repeats");
    }
}

// Masking with 0xff reduces an extended SQLite result code to its primary code, so
// SQLITE_BUSY_SNAPSHOT (517 = 2·256 + 5) is handled as SQLITE_BUSY (5); unlisted codes,
// SQLITE_ERROR among them, give the generic advice.
QString databaseWords(int code)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("another program kept the note database locked (a backup tool or the sqlite3 shell): "
                              "close it and start Pindory again");
    case SQLITE_FULL:
        return QStringLiteral("the disk is full: free some space and start Pindory again");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("the note database is damaged: restore it from your backup");
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return QStringLiteral("the note database cannot be written: make it and its folder writable and start Pindory "
                              "again");
    case SQLITE_CANTOPEN:
        return QStringLiteral("the note database cannot be opened: check its folder and start Pindory again");
    case SQLITE_IOERR:
        return QStringLiteral("the disk failed while reading the note database: check it and start Pindory again");
    default:
        return QStringLiteral("the note database failed to open: start Pindory again");
    }
}

} // namespace

// The checks run in this order: CryptoBoxError, CipherError, PindoryStoreError, SQLite::Exception,
// PlatformFileError. A CryptoBoxError whose case the switch does not list leaves the switch
// without returning and goes on to the later checks.
QString StartupFailure::describe(const std::exception& error)
{
    if (const auto* keyError = dynamic_cast<const CryptoBoxError*>(&error)) {
        switch (keyError->errorCase()) {
        case CryptoBoxError::Case::keychainStatus:
            return withDetail(keyringWords(keyError->status()), error.what());
        case CryptoBoxError::Case::invalidKey:
            return withDetail(QStringLiteral("the keyring item of Pindory's key does not hold a key: restore the key "
                                             "item of your backup"),
                error.what());
        case CryptoBoxError::Case::invalidSealedBox:
            return withDetail(
                QStringLiteral("a note in the database is damaged: restore the database of your backup"), error.what());
        }
    }
    if (dynamic_cast<const CipherError*>(&error)) {
        // At the opening only stored bodies are opened; the one cause a user
        // meets is a key that is not the one they were sealed with.
        return withDetail(QStringLiteral("the key in the keyring does not open these notes: restore the key item of "
                                         "your backup"),
            error.what());
    }
    // Only invalidNoteRecord gets new words; every other store error is shown with its own text,
    // flattened, and without a parenthesised detail.
    if (const auto* storeError = dynamic_cast<const PindoryStoreError*>(&error)) {
        if (storeError->errorCase() == PindoryStoreError::Case::invalidNoteRecord) {
            return withDetail(QStringLiteral("a note in the database cannot be read: restore the database of your "
                                             "backup"),
                error.what());
        }
        // Already in words: what, which file, and what to do.
        return oneLine(QString::fromUtf8(error.what()));
    }
    // getErrorCode may return an extended code; databaseWords masks it down to its primary code.
    if (const auto* databaseError = dynamic_cast<const SQLite::Exception*>(&error)) {
        return withDetail(databaseWords(databaseError->getErrorCode()), error.what());
    }
    if (dynamic_cast<const PlatformFileError*>(&error)) {
        return withDetail(QStringLiteral("the data folder cannot be made: check XDG_DATA_HOME and the folders above "
                                         "it, and start Pindory again"),
            error.what());
    }
    // Any other std::exception gets the generic advice, with its what() as the detail.
    return withDetail(QStringLiteral("Pindory could not open its notes: start it again"), error.what());
}

// Gives the same advice as describe's last case, with "unknown error" as the detail because no
// message exists.
QString StartupFailure::describeUnknown()
{
    return withDetail(QStringLiteral("Pindory could not open its notes: start it again"), "unknown error");
}

} // namespace pindory
