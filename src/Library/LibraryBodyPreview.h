#pragma once

#include <QList>
#include <QString>

namespace pindory {

// The preview lines a library card shows for a note body: the first non-blank
// lines, trimmed, with checklist lines recognised as items.
class LibraryBodyPreview {
public:
    LibraryBodyPreview() = delete;

    struct Line {
        enum class Kind { text, check };
        // Position of the source line in the body, counting from 0 and counting blank lines.
        int id = 0;
        Kind kind = Kind::text;
        // The trimmed line, or an item's text without its prefix.
        QString text;
        // For an item: whether it is checked.
        bool checked = false;
        bool operator==(const Line&) const = default;
    };

    // Splits the body at every line break (a carriage return and line feed
    // pair is one break), skips blank lines, skips the first non-blank line
    // when skippingTitleFallback is set (the card shows it as its title), and
    // returns at most `limit` lines.
    static QList<Line> lines(const QString& body, bool skippingTitleFallback, int limit);
};

} // namespace pindory
