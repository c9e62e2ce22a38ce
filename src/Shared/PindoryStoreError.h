#pragma once

#include <exception>
#include <string>
#include <utility>

namespace pindory {

// Raised when a stored note row cannot be turned back into a Note, and when the
// database file or the body key is in a state the store must not open (or
// change). The description says why and what to do in words a user can act
// on; the cases other than invalidNoteRecord name the file in their detail.
class PindoryStoreError : public std::exception {
public:
    enum class Case {
        invalidNoteRecord,
        // The file is not a Pindory database (another program's SQLite file).
        foreignDatabase,
        // The file records a schema migration this build does not know.
        newerDatabase,
        // The file (or its folder) cannot be written.
        readOnlyDatabase,
        // The secret store has no body key, but the database holds sealed bodies.
        missingBodyKey,
        // The database path, or its -wal or -shm file, is a symbolic link.
        symbolicLink,
        // The database path, or its -wal or -shm file, is not a regular file
        // (a folder, a named pipe, a socket, a device); the detail says what.
        notAFile,
        // The data folder or the database file belongs to another user.
        foreignOwner,
    };

    explicit PindoryStoreError(Case c = Case::invalidNoteRecord, std::string detail = {})
        : m_case(c)
        , m_description(describe(c, std::move(detail)))
    {
    }
    Case errorCase() const { return m_case; }
    const char* what() const noexcept override { return m_description.c_str(); }
    bool operator==(const PindoryStoreError& other) const { return m_case == other.m_case; }

private:
    static std::string describe(Case c, std::string detail)
    {
        switch (c) {
        case Case::invalidNoteRecord:
            return "PindoryStoreError.invalidNoteRecord";
        case Case::foreignDatabase:
            return detail + " is not a Pindory database; it was left unchanged: move it away and start Pindory again";
        case Case::newerDatabase:
            return detail
                + " was written by a newer version of Pindory; it was left unchanged: start that version instead";
        case Case::readOnlyDatabase:
            return detail
                + " cannot be written (read-only file, folder or file system): make it writable and start Pindory "
                  "again; nothing was changed";
        case Case::missingBodyKey:
            return "the body key is missing from the secret store but " + detail
                + " holds encrypted notes; restore the key item (see the README); nothing was changed";
        case Case::symbolicLink:
            return detail
                + " is a symbolic link: put the file itself in its place and start Pindory again; nothing was "
                  "changed";
        case Case::notAFile:
            return detail + ", not a file: move it away and start Pindory again; nothing was changed";
        case Case::foreignOwner:
            return detail
                + " belongs to another user: use a data folder of your own (XDG_DATA_HOME) or give it to your "
                  "user, and start Pindory again; nothing was changed";
        }
        return detail;
    }

    Case m_case;
    std::string m_description;
};

} // namespace pindory
