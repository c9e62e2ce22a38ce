/*
 * Turns a tag list into a compact JSON array of strings and back. encode() writes each tag through
 * appendEscaped() between brackets and commas. decode() first refuses any text with an unpaired
 * surrogate, then lets StrictReader walk the text once. The reader's position m_at is the state
 * that take(), skipSpace(), readString() and readHex4() all advance. Any refusal anywhere ends in
 * the empty list.
 */
#include "TagsJSON.h"

#include <optional>

namespace pindory::TagsJSON {

namespace {

void appendEscaped(QString& out, const QString& text)
{
    static const char hexDigits[] = "0123456789abcdef";
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        // readString() turns "\/" back into "/", so tags still round-trip unchanged.
        case '/':
            out += QLatin1String("\\/");
            break;
        case '\b':
            out += QLatin1String("\\b");
            break;
        case '\f':
            out += QLatin1String("\\f");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20) {
                out += QLatin1String("\\u00");
                out += QLatin1Char(hexDigits[c.unicode() >> 4]);
                out += QLatin1Char(hexDigits[c.unicode() & 0xf]);
            } else {
                out += c;
            }
        }
    }
    out += QLatin1Char('"');
}

// A strict reader of one JSON text (RFC 8259) that must be an array of strings.
// Whatever such a reader refuses (raw control characters in a string, escapes
// JSON does not have, unpaired surrogates, anything around the array but JSON
// white space) gives no result.
class StrictReader {
public:
    explicit StrictReader(const QString& text)
        : m_text(text)
    {
    }

    // Accepts optional white space, "[", then either "]" or strings separated by ",", then "]" and
    // only white space to the end. "[ ]" gives an empty list, while "[\"a\",]" fails because
    // readString() meets "]" instead of a quote.
    std::optional<QStringList> readArrayOfStrings()
    {
        skipSpace();
        if (!take(u'[')) {
            return std::nullopt;
        }
        QStringList tags;
        skipSpace();
        // Without this check an empty array would be read as a string that does not start.
        if (!take(u']')) {
            for (;;) {
                skipSpace();
                std::optional<QString> tag = readString();
                if (!tag) {
                    return std::nullopt;
                }
                tags.append(*tag);
                skipSpace();
                if (take(u']')) {
                    break;
                }
                if (!take(u',')) {
                    return std::nullopt;
                }
            }
        }
        skipSpace();
        // Text after the closing bracket, as in "[]x", refuses the whole input.
        if (m_at != m_text.size()) {
            return std::nullopt;
        }
        return tags;
    }

private:
    bool atEnd() const { return m_at >= m_text.size(); }
    // Only valid when atEnd() is false; every caller checks first.
    char16_t peek() const { return m_text.at(m_at).unicode(); }

    bool take(char16_t c)
    {
        if (!atEnd() && peek() == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    // Only the four JSON white-space characters count, so a no-break space around the array is
    // refused.
    void skipSpace()
    {
        while (!atEnd() && (peek() == u' ' || peek() == u'\t' || peek() == u'\n' || peek() == u'\r')) {
            ++m_at;
        }
    }

    // Four hex digits after "\u".
    std::optional<char16_t> readHex4()
    {
        if (m_at + 4 > m_text.size()) {
            return std::nullopt;
        }
        char16_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char16_t c = m_text.at(m_at++).unicode();
            int digit = -1;
            if (c >= u'0' && c <= u'9') {
                digit = c - u'0';
            } else if (c >= u'a' && c <= u'f') {
                digit = c - u'a' + 10;
            } else if (c >= u'A' && c <= u'F') {
                digit = c - u'A' + 10;
            }
            if (digit < 0) {
                return std::nullopt;
            }
            value = static_cast<char16_t>(value * 16 + digit);
        }
        return value;
    }

    // Expects m_at on the opening quote. On success m_at is just past the closing quote.
    std::optional<QString> readString()
    {
        if (!take(u'"')) {
            return std::nullopt;
        }
        QString out;
        for (;;) {
            if (atEnd()) {
                return std::nullopt;
            }
            const char16_t c = m_text.at(m_at++).unicode();
            if (c == u'"') {
                return out;
            }
            // JSON forbids raw control characters inside a string, so a literal tab must arrive as
            // "\t".
            if (c < 0x20) {
                return std::nullopt;
            }
            if (c != u'\\') {
                // Surrogates in the text itself were checked to be paired.
                out += QChar(c);
                continue;
            }
            if (atEnd()) {
                return std::nullopt;
            }
            const char16_t escape = m_text.at(m_at++).unicode();
            switch (escape) {
            case u'"':
            case u'\\':
            case u'/':
                out += QChar(escape);
                break;
            case u'b':
                out += QChar(u'\b');
                break;
            case u'f':
                out += QChar(u'\f');
                break;
            case u'n':
                out += QChar(u'\n');
                break;
            case u'r':
                out += QChar(u'\r');
                break;
            case u't':
                out += QChar(u'\t');
                break;
            case u'u': {
                const std::optional<char16_t> unit = readHex4();
                if (!unit || QChar::isLowSurrogate(*unit)) {
                    return std::nullopt;
                }
                out += QChar(*unit);
                if (QChar::isHighSurrogate(*unit)) {
                    // Only a pair of escapes makes one character.
                    if (!take(u'\\') || !take(u'u')) {
                        return std::nullopt;
                    }
                    const std::optional<char16_t> low = readHex4();
                    if (!low || !QChar::isLowSurrogate(*low)) {
                        return std::nullopt;
                    }
                    out += QChar(*low);
                }
                break;
            }
            // Escapes JSON does not have, such as "\x" or "\'", are refused.
            default:
                return std::nullopt;
            }
        }
    }

    // A reference: the text must outlive the reader. In decode() the temporary reader ends within
    // the same expression.
    const QString& m_text;
    qsizetype m_at = 0;
};

// True when every surrogate of the text is part of a pair, so that the text
// has a UTF-8 form.
bool hasUtf8Form(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            return false;
        }
    }
    return true;
}

} // namespace

QString encode(const QStringList& tags)
{
    QString out = QStringLiteral("[");
    for (qsizetype i = 0; i < tags.size(); ++i) {
        if (i > 0) {
            out += QLatin1Char(',');
        }
        appendEscaped(out, tags[i]);
    }
    out += QLatin1Char(']');
    return out;
}

QStringList decode(const QString& text)
{
    // Once this passes, every raw surrogate is paired, so readString() may copy raw units one by
    // one.
    if (!hasUtf8Form(text)) {
        return {};
    }
    // Every kind of failure becomes the empty list, so the caller cannot tell invalid text from
    // "[]".
    return StrictReader(text).readArrayOfStrings().value_or(QStringList());
}

} // namespace pindory::TagsJSON
