#include "StoreTestSupport.h"

#include "CryptoBox.h"
#include "Note.h"

#include <SQLiteCpp/Statement.h>

#include <iomanip>

// The quotes make empty and blank strings visible in failure messages.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace pindory {

// Floating values print with 17 digits, so two notes that differ only in late digits look
// different. A missing font prints as "none" and a missing size as -1.
void PrintTo(const Note& note, std::ostream* os)
{
    *os << std::setprecision(17) << "Note{" << note.id.toString(QUuid::WithoutBraces).toStdString() << " \""
        << note.title.toStdString() << "\" body " << note.body.size() << " chars, "
        << NoteColors::rawValue(note.color).toStdString() << ", font "
        << (note.font ? note.font->toStdString() : "none") << ", size " << note.fontSize.value_or(-1) << ", tags ["
        << note.tags.join(QLatin1Char(',')).toStdString() << "], " << NoteStates::rawValue(note.state).toStdString()
        << (note.pinned ? ", pinned" : "") << ", sort " << note.sortOrder << ", frame (" << note.frame.x << ","
        << note.frame.y << "," << note.frame.width << "," << note.frame.height << ") on "
        << note.displayID.toStdString() << ", created " << note.createdAt << ", updated " << note.updatedAt << "}";
}

} // namespace pindory

namespace pindory::test {

bool sameKey(const CryptoBox& a, const CryptoBox& b)
{
    // If decrypt throws, as it can with a different key, the keys count as different instead of
    // the test failing.
    const CryptoBox::Sealed sealed = a.encrypt("probe");
    try {
        return b.decrypt(sealed.ciphertext, sealed.nonce) == "probe";
    } catch (const std::exception&) {
        return false;
    }
}

QString TemporaryDataHome::databasePath() const
{
    return m_dir.path() + QStringLiteral("/Pindory/pindory.sqlite");
}

// Each column is read as text, so a row (1, NULL, 'x') becomes "1|NULL|x".
QStringList rows(SQLite::Database& db, const QString& sql)
{
    SQLite::Statement query(db, sql.toStdString());
    QStringList lines;
    while (query.executeStep()) {
        QStringList values;
        for (int i = 0; i < query.getColumnCount(); ++i) {
            const SQLite::Column column = query.getColumn(i);
            values.append(column.isNull() ? QStringLiteral("NULL") : QString::fromStdString(column.getString()));
        }
        lines.append(values.join(QLatin1Char('|')));
    }
    return lines;
}

QStringList dump(SQLite::Database& db)
{
    // Schema entries come first in rowid order, then the tables in name order.
    QStringList lines = rows(db, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid"));
    const QStringList tables
        = rows(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    for (const QString& table : tables) {
        // quote() keeps blobs readable and types visible.
        const QStringList columns = rows(db, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
        QStringList quoted;
        for (const QString& column : columns) {
            // For columns id and title the query becomes SELECT quote("id"),quote("title") FROM
            // "notes" ORDER BY rowid, and each row line reads like notes:1|'Hi'.
            quoted.append(QStringLiteral("quote(\"%1\")").arg(column));
        }
        for (const QString& row : rows(db,
                 QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid").arg(quoted.join(QLatin1Char(',')), table))) {
            lines.append(table + QLatin1Char(':') + row);
        }
    }
    lines.append(QStringLiteral("user_version:") + rows(db, QStringLiteral("PRAGMA user_version")).join(QString()));
    return lines;
}

} // namespace pindory::test
