#include "LibraryQuery.h"

#include "NotePlacement.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <optional>
#include <vector>

namespace pindory {

namespace {

// The locale whose rules compare and fold texts. The C locale's collation has
// no numeric ordering, so there the English rules stand in.
QLocale textLocale()
{
    const QLocale current;
    if (current.language() == QLocale::C) {
        return QLocale(QLocale::English, QLocale::UnitedStates);
    }
    return current;
}

// Letter case removed under the locale's rules (full mappings: "ß" folds like
// "SS"), canonically equivalent forms made equal.
QString folded(const QString& text, const QLocale& locale)
{
    return locale.toUpper(text.normalized(QString::NormalizationForm_C));
}

// One listed note with the keys its order needs, computed once per sort.
struct SortEntry {
    const Note* note;
    QString idText;
    std::optional<QCollatorSortKey> titleKey;
};

// Strict listing order; ids break every tie.
bool isListedBefore(const SortEntry& a, const SortEntry& b, LibrarySortOrder sort)
{
    switch (sort) {
    case LibrarySortOrder::updated:
        if (a.note->updatedAt != b.note->updatedAt) {
            return a.note->updatedAt > b.note->updatedAt;
        }
        break;
    case LibrarySortOrder::created:
        if (a.note->createdAt != b.note->createdAt) {
            return a.note->createdAt > b.note->createdAt;
        }
        break;
    case LibrarySortOrder::title: {
        const int order = a.titleKey->compare(*b.titleKey);
        if (order != 0) {
            return order < 0;
        }
        break;
    }
    case LibrarySortOrder::color: {
        const int left = NoteColors::index(a.note->color);
        const int right = NoteColors::index(b.note->color);
        if (left != right) {
            return left < right;
        }
        if (a.note->updatedAt != b.note->updatedAt) {
            return a.note->updatedAt > b.note->updatedAt;
        }
        break;
    }
    }
    return a.idText < b.idText;
}

QList<Note> sorted(const QList<Note>& notes, LibrarySortOrder sort)
{
    std::optional<QCollator> collator;
    if (sort == LibrarySortOrder::title) {
        collator.emplace(textLocale());
        collator->setCaseSensitivity(Qt::CaseInsensitive);
        collator->setNumericMode(true);
    }
    std::vector<SortEntry> entries;
    entries.reserve(static_cast<std::size_t>(notes.size()));
    for (const Note& note : notes) {
        SortEntry entry{&note, note.id.toString(QUuid::WithoutBraces).toUpper(), std::nullopt};
        if (collator) {
            entry.titleKey.emplace(collator->sortKey(NotePlacement::displayTitle(note.title, note.body)));
        }
        entries.push_back(std::move(entry));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [sort](const SortEntry& a, const SortEntry& b) { return isListedBefore(a, b, sort); });
    QList<Note> result;
    result.reserve(notes.size());
    for (const SortEntry& entry : entries) {
        result.append(*entry.note);
    }
    return result;
}

} // namespace

bool LibraryQuery::matchesFilter(const Note& note, LibraryFilter filter)
{
    switch (filter) {
    case LibraryFilter::all:
        return true;
    case LibraryFilter::active:
        return note.state == NoteState::active;
    case LibraryFilter::archived:
        return note.state == NoteState::archived;
    }
    return false;
}

bool LibraryQuery::containsIgnoringCase(const QString& text, const QString& needle)
{
    const QLocale locale = textLocale();
    return folded(text, locale).contains(folded(needle, locale));
}

QList<Note> LibraryQuery::matching(const QList<Note>& notes, LibraryFilter filter, const QString& query,
                                   const LibraryColorSet& colors, LibrarySortOrder sort)
{
    QList<Note> kept;
    kept.reserve(notes.size());
    for (const Note& note : notes) {
        if (matchesFilter(note, filter) && (colors.empty() || colors.contains(note.color))) {
            kept.append(note);
        }
    }

    const QString needle = NotePlacement::trimmed(query);
    if (!needle.isEmpty()) {
        const QLocale locale = textLocale();
        const QString foldedNeedle = folded(needle, locale);
        const auto contains = [&](const QString& text) { return folded(text, locale).contains(foldedNeedle); };
        const auto found = [&](const Note& note) {
            return contains(note.title) || contains(note.body)
                || std::any_of(note.tags.cbegin(), note.tags.cend(), contains);
        };
        kept.removeIf([&](const Note& note) { return !found(note); });
    }

    return sorted(kept, sort);
}

QStringList LibraryQuery::parseTags(const QString& text)
{
    QStringList tags;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::KeepEmptyParts)) {
        const QString tag = NotePlacement::trimmed(piece);
        if (!tag.isEmpty()) {
            tags.append(tag);
        }
    }
    return tags;
}

QString LibraryQuery::joinTags(const QStringList& tags)
{
    return tags.join(QStringLiteral(", "));
}

} // namespace pindory
