#include "TagsJSON.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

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

// The compact form this encoder writes, when no element needs an escape:
// ["a","b"]. Anything else (spaces, escapes, other values) is left to the JSON
// parser; what this accepts, the parser reads the same way.
std::optional<QStringList> decodePlainArray(const QString& text)
{
    const qsizetype size = text.size();
    if (size < 2 || text[0] != QLatin1Char('[') || text[size - 1] != QLatin1Char(']')) {
        return std::nullopt;
    }
    QStringList tags;
    qsizetype i = 1;
    while (i < size - 1) {
        if (text[i] != QLatin1Char('"')) {
            return std::nullopt;
        }
        const qsizetype start = ++i;
        while (i < size - 1 && text[i] != QLatin1Char('"')) {
            if (text[i] == QLatin1Char('\\') || text[i].unicode() < 0x20) {
                return std::nullopt;
            }
            ++i;
        }
        if (i >= size - 1) {
            return std::nullopt;
        }
        tags.append(text.mid(start, i - start));
        ++i;
        if (i < size - 1 && (text[i] != QLatin1Char(',') || i + 1 == size - 1)) {
            return std::nullopt;
        }
        if (i < size - 1) {
            ++i;
        }
    }
    return tags;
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
    if (std::optional<QStringList> plain = decodePlainArray(text)) {
        return *plain;
    }
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        return {};
    }
    const QJsonArray array = document.array();
    QStringList tags;
    tags.reserve(array.size());
    for (const QJsonValue& value : array) {
        if (!value.isString()) {
            return {};
        }
        tags.append(value.toString());
    }
    return tags;
}

} // namespace pindory::TagsJSON
