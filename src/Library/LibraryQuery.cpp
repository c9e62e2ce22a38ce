#include "LibraryQuery.h"

#include "NotePlacement.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <iterator>
#include <memory>
#include <numeric>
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

bool isAscii(QStringView text)
{
    // No early exit: the loop vectorises.
    char16_t bits = 0;
    for (const QChar c : text) {
        bits |= c.unicode();
    }
    return bits < 0x80;
}

// The locale's upper-case mapping of every code unit of the Basic Multilingual
// Plane, independent of its neighbours: a unit that maps to exactly one unit
// holds it; the others hold `complex` and their mapping is kept apart.
// Surrogates map to themselves and are checked apart.
class CaseTable {
public:
    static constexpr char16_t complex = 0xFFFF;

    explicit CaseTable(const QLocale& locale)
        : m_name(locale.bcp47Name())
        , m_units(0x10000)
    {
        // Whole blocks at once; a block whose upper case is longer holds a
        // mapping to several units and is mapped one unit at a time.
        constexpr int block = 256;
        for (int first = 0; first < 0x10000; first += block) {
            if (first >= 0xD800 && first < 0xE000) {
                for (int c = first; c < first + block; ++c) {
                    m_units[static_cast<std::size_t>(c)] = static_cast<char16_t>(c);
                }
                continue;
            }
            QString units(block, Qt::Uninitialized);
            for (int i = 0; i < block; ++i) {
                units[i] = QChar(static_cast<char16_t>(first + i));
            }
            const QString upper = locale.toUpper(units);
            for (int i = 0; i < block; ++i) {
                char16_t mapped = complex;
                if (upper.size() == block) {
                    mapped = upper.at(i).unicode();
                } else {
                    const QString one = locale.toUpper(QString(QChar(static_cast<char16_t>(first + i))));
                    if (one.size() == 1) {
                        mapped = one.at(0).unicode();
                    } else {
                        m_longer.insert(static_cast<char16_t>(first + i), one);
                    }
                }
                m_units[static_cast<std::size_t>(first + i)] = mapped;
            }
        }
        m_units[0xFFFF] = complex;
        m_longer.insert(0xFFFF, locale.toUpper(QString(QChar(0xFFFF))));
    }

    // The table of the locale, built once per locale; none where the upper
    // case of a character depends on its neighbours (Greek accents,
    // Lithuanian dots), so that it cannot be mapped one unit at a time.
    static std::shared_ptr<const CaseTable> of(const QLocale& locale)
    {
        if (locale.language() == QLocale::Greek || locale.language() == QLocale::Lithuanian) {
            return nullptr;
        }
        thread_local std::shared_ptr<const CaseTable> last;
        if (!last || last->m_name != locale.bcp47Name()) {
            last = std::make_shared<const CaseTable>(locale);
        }
        return last;
    }

    const char16_t* data() const { return m_units.data(); }
    // The upper case of a unit that holds `complex`.
    QString longer(char16_t unit) const { return m_longer.value(unit); }

private:
    QString m_name;
    std::vector<char16_t> m_units;
    QHash<char16_t, QString> m_longer;
};

// A search text prepared once for many containment tests: folded like the
// texts, with the skip distances of a Horspool search and the fallback table
// of a Knuth-Morris-Pratt search. A text is searched where it lies, its units
// folded one at a time; only where the upper case cannot be taken one
// character at a time (some locales, unpaired surrogates) is it folded whole.
class Needle {
public:
    Needle(const QString& needle, const QLocale& locale)
        : m_locale(locale)
        , m_folded(folded(needle, locale))
        , m_table(CaseTable::of(locale))
    {
        const qsizetype length = m_folded.size();
        std::fill(std::begin(m_skip), std::end(m_skip), length);
        for (qsizetype i = 0; i + 1 < length; ++i) {
            m_skip[m_folded.at(i).unicode() & 0xFF] = length - 1 - i;
        }
        // m_fallback[i]: the longest proper border of the first i + 1 units.
        m_fallback.assign(static_cast<std::size_t>(length), 0);
        for (qsizetype i = 1, border = 0; i < length; ++i) {
            while (border > 0 && m_folded.at(i) != m_folded.at(border)) {
                border = m_fallback[static_cast<std::size_t>(border - 1)];
            }
            if (m_folded.at(i) == m_folded.at(border)) {
                ++border;
            }
            m_fallback[static_cast<std::size_t>(i)] = border;
        }
    }

    bool isIn(const QString& text) const
    {
        if (m_folded.isEmpty()) {
            return true;
        }
        if (!m_table) {
            return folded(text, m_locale).contains(m_folded);
        }
        if (isAscii(text)) {
            return searchAscii(text);
        }
        const QString normalized = text.normalized(QString::NormalizationForm_C);
        switch (searchUnits(normalized)) {
        case Scan::found:
            return true;
        case Scan::absent:
            return false;
        case Scan::undecided:
            break;
        }
        if (const std::optional<bool> found = searchFolding(normalized)) {
            return *found;
        }
        return folded(text, m_locale).contains(m_folded);
    }

private:
    enum class Scan { found, absent, undecided };

    // Every unit of an ASCII text folds to one unit.
    bool searchAscii(QStringView text) const
    {
        const qsizetype length = m_folded.size();
        const qsizetype size = text.size();
        if (length > size) {
            return false;
        }
        const char16_t* units = text.utf16();
        const auto* needle = reinterpret_cast<const char16_t*>(m_folded.utf16());
        const char16_t* table = m_table->data();
        const qsizetype last = length - 1;
        for (qsizetype at = 0; at <= size - length;) {
            const char16_t end = table[units[at + last]];
            if (end == needle[last]) {
                qsizetype i = 0;
                while (i < last && table[units[at + i]] == needle[i]) {
                    ++i;
                }
                if (i == last) {
                    return true;
                }
            }
            at += m_skip[end & 0xFF];
        }
        return false;
    }

    // Whether the unit at `at` folds to itself as part of a pair whose
    // character has no upper case of its own.
    static bool isPlainSurrogate(QStringView text, qsizetype at)
    {
        const QChar unit = text.at(at);
        char32_t code = 0;
        if (unit.isHighSurrogate()) {
            if (at + 1 >= text.size() || !text.at(at + 1).isLowSurrogate()) {
                return false;
            }
            code = QChar::surrogateToUcs4(unit, text.at(at + 1));
        } else {
            if (at == 0 || !text.at(at - 1).isHighSurrogate()) {
                return false;
            }
            code = QChar::surrogateToUcs4(text.at(at - 1), unit);
        }
        return QChar::toUpper(code) == code;
    }

    static bool foldsTo(const char16_t* table, QStringView text, qsizetype at, char16_t wanted)
    {
        const char16_t unit = text.utf16()[at];
        const char16_t mapped = table[unit];
        if (mapped != wanted || mapped == CaseTable::complex) {
            return false;
        }
        return !QChar::isSurrogate(unit) || isPlainSurrogate(text, at);
    }

    // A text in NFC: a match among units that fold one to one is a match; with
    // no match and some unit that does not, only folding the whole text tells.
    Scan searchUnits(QStringView text) const
    {
        const qsizetype length = m_folded.size();
        const qsizetype size = text.size();
        const char16_t* units = text.utf16();
        const auto* needle = reinterpret_cast<const char16_t*>(m_folded.utf16());
        const char16_t* table = m_table->data();
        bool undecided = false;
        for (qsizetype at = 0; at < size; ++at) {
            const char16_t unit = units[at];
            const char16_t mapped = table[unit];
            if (mapped == needle[0] && at + length <= size) {
                qsizetype i = 0;
                while (i < length && foldsTo(table, text, at + i, needle[i])) {
                    ++i;
                }
                if (i == length) {
                    return Scan::found;
                }
            }
            if (mapped == CaseTable::complex || (QChar::isSurrogate(unit) && !isPlainSurrogate(text, at))) {
                undecided = true;
            }
        }
        return undecided ? Scan::undecided : Scan::absent;
    }

    // A text in NFC, each character folded in turn (several units where its
    // upper case is longer) and the units fed to a Knuth-Morris-Pratt search.
    // None for a text with an unpaired surrogate.
    std::optional<bool> searchFolding(QStringView text) const
    {
        const qsizetype length = m_folded.size();
        const auto* needle = reinterpret_cast<const char16_t*>(m_folded.utf16());
        const char16_t* table = m_table->data();
        qsizetype matched = 0;
        const auto feed = [&](char16_t unit) {
            while (matched > 0 && unit != needle[matched]) {
                matched = m_fallback[static_cast<std::size_t>(matched - 1)];
            }
            if (unit == needle[matched]) {
                ++matched;
            }
            return matched == length;
        };
        const qsizetype size = text.size();
        for (qsizetype at = 0; at < size; ++at) {
            const QChar unit = text.at(at);
            if (unit.isSurrogate()) {
                if (!unit.isHighSurrogate() || at + 1 >= size || !text.at(at + 1).isLowSurrogate()) {
                    return std::nullopt;
                }
                const char32_t upper = QChar::toUpper(QChar::surrogateToUcs4(unit, text.at(at + 1)));
                ++at;
                const bool found = QChar::requiresSurrogates(upper)
                    ? feed(QChar::highSurrogate(upper)) || feed(QChar::lowSurrogate(upper))
                    : feed(static_cast<char16_t>(upper));
                if (found) {
                    return true;
                }
                continue;
            }
            const char16_t mapped = table[unit.unicode()];
            if (mapped != CaseTable::complex) {
                if (feed(mapped)) {
                    return true;
                }
                continue;
            }
            for (const QChar part : m_table->longer(unit.unicode())) {
                if (feed(part.unicode())) {
                    return true;
                }
            }
        }
        return false;
    }

    QLocale m_locale;
    QString m_folded;
    std::shared_ptr<const CaseTable> m_table;
    qsizetype m_skip[256];
    std::vector<qsizetype> m_fallback;
};

// Canonical id texts (upper-case hexadecimal digits at fixed places) order
// like the id's bytes in their written order.
int compareIDs(const QUuid& a, const QUuid& b)
{
    if (a.data1 != b.data1) {
        return a.data1 < b.data1 ? -1 : 1;
    }
    if (a.data2 != b.data2) {
        return a.data2 < b.data2 ? -1 : 1;
    }
    if (a.data3 != b.data3) {
        return a.data3 < b.data3 ? -1 : 1;
    }
    for (int i = 0; i < 8; ++i) {
        if (a.data4[i] != b.data4[i]) {
            return a.data4[i] < b.data4[i] ? -1 : 1;
        }
    }
    return 0;
}

// Strict listing order; ids break every tie. The title keys are read only
// under the title order.
bool isListedBefore(
    const Note& a, const Note& b, const QCollatorSortKey* aTitle, const QCollatorSortKey* bTitle, LibrarySortOrder sort)
{
    switch (sort) {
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
        const int order = aTitle->compare(*bTitle);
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
    return compareIDs(a.id, b.id) < 0;
}

// Puts the positions of notes in `notes` into listing order.
void sortPositions(const QList<Note>& notes, LibrarySortOrder sort, std::vector<qsizetype>& positions)
{
    // The display titles' collation keys, computed once per sort.
    std::vector<QCollatorSortKey> titles;
    if (sort == LibrarySortOrder::title) {
        QCollator collator(textLocale());
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        collator.setNumericMode(true);
        titles.reserve(positions.size());
        for (const qsizetype at : positions) {
            const Note& note = notes.at(at);
            titles.push_back(collator.sortKey(NotePlacement::displayTitle(note.title, note.body)));
        }
    }
    std::vector<std::size_t> order(positions.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    const auto before = [&](std::size_t a, std::size_t b) {
        const Note& left = notes.at(positions[a]);
        const Note& right = notes.at(positions[b]);
        return titles.empty() ? isListedBefore(left, right, nullptr, nullptr, sort)
                              : isListedBefore(left, right, &titles[a], &titles[b], sort);
    };
    if (std::is_sorted(order.begin(), order.end(), before)) {
        return;
    }
    std::stable_sort(order.begin(), order.end(), before);
    std::vector<qsizetype> result;
    result.reserve(order.size());
    for (const std::size_t index : order) {
        result.push_back(positions[index]);
    }
    positions.swap(result);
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

bool LibraryQuery::narrows(const QString& before, const QString& after)
{
    // A text is found when its folded form contains the folded search text;
    // containing the folded `after` then means containing the folded `before`.
    const QString earlier = NotePlacement::trimmed(before);
    if (earlier.isEmpty()) {
        return true;
    }
    const QLocale locale = textLocale();
    return folded(NotePlacement::trimmed(after), locale).contains(folded(earlier, locale));
}

bool LibraryQuery::containsIgnoringCase(const QString& text, const QString& needle)
{
    return Needle(needle, textLocale()).isIn(text);
}

QList<Note> LibraryQuery::matching(const QList<Note>& notes, LibraryFilter filter, const QString& query,
    const LibraryColorSet& colors, LibrarySortOrder sort)
{
    QList<Note> listed;
    matching(notes, filter, query, colors, sort, listed);
    return listed;
}

void LibraryQuery::matching(const QList<Note>& notes, LibraryFilter filter, const QString& query,
    const LibraryColorSet& colors, LibrarySortOrder sort, QList<Note>& listed)
{
    const std::vector<qsizetype> positions = searched(notes, ordered(notes, filter, colors, sort), query);
    listed.clear();
    listed.reserve(static_cast<qsizetype>(positions.size()));
    for (const qsizetype at : positions) {
        listed.append(notes.at(at));
    }
}

std::vector<qsizetype> LibraryQuery::ordered(
    const QList<Note>& notes, LibraryFilter filter, const LibraryColorSet& colors, LibrarySortOrder sort)
{
    std::vector<qsizetype> positions;
    positions.reserve(static_cast<std::size_t>(notes.size()));
    for (qsizetype at = 0; at < notes.size(); ++at) {
        const Note& note = notes.at(at);
        if (matchesFilter(note, filter) && (colors.empty() || colors.contains(note.color))) {
            positions.push_back(at);
        }
    }
    sortPositions(notes, sort, positions);
    return positions;
}

std::vector<qsizetype> LibraryQuery::searched(
    const QList<Note>& notes, const std::vector<qsizetype>& positions, const QString& query)
{
    const QString needle = NotePlacement::trimmed(query);
    if (needle.isEmpty()) {
        return positions;
    }
    const Needle search(needle, textLocale());
    const auto contains = [&](const QString& text) { return search.isIn(text); };
    std::vector<qsizetype> found;
    for (const qsizetype at : positions) {
        const Note& note = notes.at(at);
        if (contains(note.title) || contains(note.body)
            || std::any_of(note.tags.cbegin(), note.tags.cend(), contains)) {
            found.push_back(at);
        }
    }
    return found;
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
