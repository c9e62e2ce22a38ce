#include "LibraryQuery.h"

#include "NotePlacement.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace pindory {

namespace {

QString trimmed(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && NotePlacement::isTrimmable(text.at(begin))) {
        ++begin;
    }
    while (end > begin && NotePlacement::isTrimmable(text.at(end - 1))) {
        --end;
    }
    return text.mid(begin, end - begin);
}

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

// Strict listing order; ids break every tie.
class ListOrder {
public:
    explicit ListOrder(LibrarySortOrder sort) : m_sort(sort)
    {
        if (m_sort == LibrarySortOrder::title) {
            m_collator.emplace(textLocale());
            m_collator->setCaseSensitivity(Qt::CaseInsensitive);
            m_collator->setNumericMode(true);
        }
    }

    bool operator()(const Note& a, const Note& b) const
    {
        switch (m_sort) {
        case LibrarySortOrder::updated:
            if (a.updatedAt != b.updatedAt) {
                return a.updatedAt > b.updatedAt;
            }
            break;
        case LibrarySortOrder::created:
            if (a.createdAt != b.createdAt) {
                return a.createdAt > b.createdAt;
            }
            break;
        case LibrarySortOrder::title: {
            const int order = m_collator->compare(NotePlacement::displayTitle(a.title, a.body),
                                                  NotePlacement::displayTitle(b.title, b.body));
            if (order != 0) {
                return order < 0;
            }
            break;
        }
        case LibrarySortOrder::color: {
            const int left = NoteColors::index(a.color);
            const int right = NoteColors::index(b.color);
            if (left != right) {
                return left < right;
            }
            if (a.updatedAt != b.updatedAt) {
                return a.updatedAt > b.updatedAt;
            }
            break;
        }
        }
        return idText(a) < idText(b);
    }

private:
    static QString idText(const Note& note) { return note.id.toString(QUuid::WithoutBraces).toUpper(); }

    LibrarySortOrder m_sort;
    std::optional<QCollator> m_collator;
};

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

    const QString needle = trimmed(query);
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

    std::stable_sort(kept.begin(), kept.end(), ListOrder(sort));
    return kept;
}

QStringList LibraryQuery::parseTags(const QString& text)
{
    QStringList tags;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::KeepEmptyParts)) {
        const QString tag = trimmed(piece);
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
