#pragma once

#include <QString>
#include <QStringList>

namespace pindory {

// The stored text of a tag list: a compact JSON array of strings.
namespace TagsJSON {

// Compact JSON with no spaces; "/" is written as "\/", control characters are
// escaped (\b \f \n \r \t, else \u00xx), every other character is kept as it is.
QString encode(const QStringList& tags);
// The strings of a JSON array of strings, read strictly (RFC 8259); anything
// else (text a strict reader refuses, not an array, an element that is not a
// string, a lone surrogate) gives the empty list. Every character is kept.
QStringList decode(const QString& text);

} // namespace TagsJSON

} // namespace pindory
