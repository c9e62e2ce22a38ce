/*
 * Defines note equality and the canonical text comparison it uses. Ids, numbers, enums, flags,
 * times and the frame compare exactly. Title, body, font name, each tag and the display id compare
 * by Unicode canonical equivalence, so text that differs only in precomposed versus decomposed
 * accents counts as equal.
 */
#include "Note.h"

namespace pindory {

bool canonicallyEqual(const QString& a, const QString& b)
{
    // An exact match returns early, so the cost of normalizing both strings is paid only when they
    // differ.
    if (a == b) {
        return true;
    }
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

namespace {

bool optionalTextEqual(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (a.has_value() != b.has_value()) {
        return false;
    }
    // Both absent counts as equal; one absent was already rejected above.
    return !a || canonicallyEqual(*a, *b);
}

bool tagsEqual(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    // Tags compare position by position, so the same tags in another order are unequal.
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!canonicallyEqual(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

bool Note::operator==(const Note& other) const
{
    return id == other.id && canonicallyEqual(title, other.title) && canonicallyEqual(body, other.body)
        && color == other.color && optionalTextEqual(font, other.font) && fontSize == other.fontSize
        && tagsEqual(tags, other.tags) && state == other.state && pinned == other.pinned && sortOrder == other.sortOrder
        && frame == other.frame && canonicallyEqual(displayID, other.displayID) && createdAt == other.createdAt
        && updatedAt == other.updatedAt;
}

} // namespace pindory
