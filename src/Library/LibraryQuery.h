#pragma once

#include "LibraryFilter.h"
#include "LibrarySortOrder.h"
#include "Note.h"
#include "NoteColor.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <set>
#include <vector>

namespace pindory {

// A set of note colours; empty means every colour.
using LibraryColorSet = std::set<NoteColor>;

// Which notes the library lists and in which order, and the parsing of the
// editor's tag field. Pure functions; nothing here holds state.
class LibraryQuery {
public:
    LibraryQuery() = delete;

    // The listed notes in listed order: those passing the state filter and the
    // colour set (empty: all colours), then, when the query trimmed of white
    // space and newlines is not empty, those whose title, body or one of whose
    // tags contains it ignoring letter case under the current locale (the whole
    // trimmed query is one search string), sorted stably by `sort`.
    static QList<Note> matching(const QList<Note>& notes, LibraryFilter filter, const QString& query,
        const LibraryColorSet& colors, LibrarySortOrder sort);
    // The same into `listed`, whose storage is reused when it is not shared
    // (a list of many thousand notes is then not allocated afresh each time).
    static void matching(const QList<Note>& notes, LibraryFilter filter, const QString& query,
        const LibraryColorSet& colors, LibrarySortOrder sort, QList<Note>& listed);

    // The positions in `notes` of those passing the state filter and the
    // colour set, in listed order: what `matching` lists for an empty query.
    static std::vector<qsizetype> ordered(
        const QList<Note>& notes, LibraryFilter filter, const LibraryColorSet& colors, LibrarySortOrder sort);
    // Of the notes at `positions` (in `notes`), those the query finds as
    // `matching` finds them, in the same order; all of them for a query that is
    // empty once trimmed. Filtering `ordered` so lists what `matching` lists.
    static std::vector<qsizetype> searched(
        const QList<Note>& notes, const std::vector<qsizetype>& positions, const QString& query);

    // Whether every note that `after` finds is also found by `before` (the
    // search texts trimmed as `matching` trims them): so a list found for
    // `before` can be searched again for `after`, typing one more letter say,
    // in place of every note.
    static bool narrows(const QString& before, const QString& after);

    // Whether the note's state passes the filter.
    static bool matchesFilter(const Note& note, LibraryFilter filter);

    // The comma-separated tag field as a tag list: pieces trimmed of white space
    // and newlines, empty pieces dropped; order, duplicates and case kept.
    static QStringList parseTags(const QString& text);

    // The tag list as the tag field shows it: joined by ", ".
    static QString joinTags(const QStringList& tags);

    // Whether `text` contains `needle` ignoring letter case under the current
    // locale (canonically equivalent forms match). An empty needle is contained.
    static bool containsIgnoringCase(const QString& text, const QString& needle);
};

} // namespace pindory
