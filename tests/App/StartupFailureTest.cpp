/*
 * Checks that StartupFailure::describe turns each kind of exception that can stop start-up into a
 * single line of text for the user. Each case throws a concrete exception type from a lambda. The
 * loop catches it only as std::exception and compares the described text with the exact expected
 * line. The cases cover keyring status codes, cipher and sealed-box errors, store errors that
 * carry a path, SQLite result codes, a platform file error and a plain runtime_error used as the
 * fallback.
 */
#include "StartupFailure.h"

#include "AppPaths.h"
#include "CipherError.h"
#include "CryptoBoxError.h"
#include "PindoryStoreError.h"

#include <SQLiteCpp/Exception.h>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace pindory::test {
namespace {

// Every start-up failure is one line: what happened and what to do, then the
// technical detail in parentheses.
TEST(StartupFailureTest, EachFailureSaysWhatHappenedAndWhatToDoOnOneLine)
{
    // One case pairs a thrower with the exact line describe must return. raise is a std::function,
    // so each case can throw a different exception type while still sharing one table.
    struct Case {
        std::function<void()> raise;
        const char* expected;
    };
    // Each keyring status code must give its own advice. Store errors that carry a path put that
    // path first and add no parenthesised detail. The last case shows a two-line message folded
    // onto one line, with the newline replaced by a space.
    const Case cases[] = {
        { [] { throw CryptoBoxError::keychainStatus(-26003); },
            "the keyring is locked: unlock it and start Pindory again (CryptoBoxError.keychainStatus(-26003))" },
        { [] { throw CipherError("AES-GCM authentication failed"); },
            "the key in the keyring does not open these notes: restore the key item of your backup (AES-GCM "
            "authentication failed)" },
        { [] { throw CryptoBoxError::keychainStatus(-26002); },
            "no keyring is running (a Secret Service such as GNOME Keyring or KeePassXC): start one and start Pindory "
            "again (CryptoBoxError.keychainStatus(-26002))" },
        { [] { throw CryptoBoxError::keychainStatus(-26001); },
            "the keyring cannot be reached without a desktop session bus: start Pindory from your desktop session "
            "(CryptoBoxError.keychainStatus(-26001))" },
        { [] { throw CryptoBoxError::keychainStatus(-26004); },
            "the keyring refused Pindory the key of your notes: allow it and start Pindory again "
            "(CryptoBoxError.keychainStatus(-26004))" },
        { [] { throw CryptoBoxError::keychainStatus(-26005); },
            "the keyring has no default keyring to keep the key of your notes in: create one and start Pindory again "
            "(CryptoBoxError.keychainStatus(-26005))" },
        { [] { throw CryptoBoxError::keychainStatus(-25299); },
            "the key of your notes appeared in the keyring while Pindory was making one: start Pindory again "
            "(CryptoBoxError.keychainStatus(-25299))" },
        { [] { throw CryptoBoxError::keychainStatus(-26099); },
            "the keyring failed: start Pindory again, and restart the keyring if this repeats "
            "(CryptoBoxError.keychainStatus(-26099))" },
        { [] { throw CryptoBoxError::invalidKey(); },
            "the keyring item of Pindory's key does not hold a key: restore the key item of your backup "
            "(CryptoBoxError.invalidKey)" },
        { [] { throw CryptoBoxError::invalidSealedBox(); },
            "a note in the database is damaged: restore the database of your backup "
            "(CryptoBoxError.invalidSealedBox)" },
        { [] { throw PindoryStoreError(PindoryStoreError::Case::invalidNoteRecord); },
            "a note in the database cannot be read: restore the database of your backup "
            "(PindoryStoreError.invalidNoteRecord)" },
        { [] { throw PindoryStoreError(PindoryStoreError::Case::readOnlyDatabase, "/d/Pindory/pindory.sqlite"); },
            "/d/Pindory/pindory.sqlite cannot be written (read-only file, folder or file system): make it writable "
            "and start Pindory again; nothing was changed" },
        { [] { throw PindoryStoreError(PindoryStoreError::Case::foreignDatabase, "/d/Pindory/pindory.sqlite"); },
            "/d/Pindory/pindory.sqlite is not a Pindory database; it was left unchanged: move it away and start "
            "Pindory again" },
        { [] {
             // The detail passed to newerDatabase is used verbatim as the subject, so the
             // migration note appears before "was written by a newer version".
             throw PindoryStoreError(
                 PindoryStoreError::Case::newerDatabase, "/d/Pindory/pindory.sqlite (it records migration \"v2\")");
         },
            "/d/Pindory/pindory.sqlite (it records migration \"v2\") was written by a newer version of Pindory; it "
            "was left unchanged: start that version instead" },
        { [] { throw PindoryStoreError(PindoryStoreError::Case::symbolicLink, "/d/Pindory/pindory.sqlite"); },
            "/d/Pindory/pindory.sqlite is a symbolic link: put the file itself in its place and start Pindory again; "
            "nothing was changed" },
        { [] { throw PindoryStoreError(PindoryStoreError::Case::notAFile, "/d/Pindory/pindory.sqlite is a folder"); },
            "/d/Pindory/pindory.sqlite is a folder, not a file: move it away and start Pindory again; nothing was "
            "changed" },
        { [] { throw PindoryStoreError(PindoryStoreError::Case::foreignOwner, "/d/Pindory"); },
            "/d/Pindory belongs to another user: use a data folder of your own (XDG_DATA_HOME) or give it to your "
            "user, and start Pindory again; nothing was changed" },
        { [] { throw SQLite::Exception("database is locked", SQLITE_BUSY); },
            "another program kept the note database locked (a backup tool or the sqlite3 shell): close it and start "
            "Pindory again (database is locked)" },
        { [] { throw SQLite::Exception("database or disk is full", SQLITE_FULL); },
            "the disk is full: free some space and start Pindory again (database or disk is full)" },
        { [] { throw SQLite::Exception("database disk image is malformed", SQLITE_CORRUPT); },
            "the note database is damaged: restore it from your backup (database disk image is malformed)" },
        { [] { throw SQLite::Exception("disk I/O error", SQLITE_IOERR_READ); },
            "the disk failed while reading the note database: check it and start Pindory again (disk I/O error)" },
        { [] { throw PlatformFileError("cannot create the directory /d/Pindory: Not a directory"); },
            "the data folder cannot be made: check XDG_DATA_HOME and the folders above it, and start Pindory again "
            "(cannot create the directory /d/Pindory: Not a directory)" },
        { [] { throw std::runtime_error("first line\nsecond line"); },
            "Pindory could not open its notes: start it again (first line second line)" },
    };
    // Each case is independent: every one throws, is caught and is checked in turn.
    for (const Case& c : cases) {
        try {
            c.raise();
            // This is reached only if the lambda returns normally. FAIL records a fatal failure
            // and returns from the test, so any remaining cases are not run.
            FAIL() << "nothing was raised";
        } catch (const std::exception& error) {
            // describe gets only the std::exception base reference, so its wording cannot depend
            // on the static type at the throw site. toStdString lets the QString be compared with
            // the UTF-8 literal.
            EXPECT_EQ(StartupFailure::describe(error).toStdString(), c.expected);
        }
    }
}

} // namespace
} // namespace pindory::test
