#pragma once

#include <QByteArrayView>
#include <QString>

namespace SQLite {
class Column;
class Statement;
} // namespace SQLite

namespace pindory {

// Text crossing into bytes: UTF-8 decoding that never fails, and texts bound to
// and read from SQLite statements (with their exact byte lengths, so a U+0000
// inside a text survives).
class Utf8Text {
public:
    // Each maximal ill-formed subsequence becomes one U+FFFD (the Unicode
    // recommendation); a leading byte order mark is kept as U+FEFF.
    static QString decode(QByteArrayView bytes);

    static void bind(SQLite::Statement& statement, int index, const QString& text);
    static QString read(const SQLite::Column& column);
};

} // namespace pindory
