#include "Utf8Text.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include <QStringDecoder>

#include <string>

namespace pindory {

namespace {

// The slow path for bytes that are not valid UTF-8. Qt's decoder replaces every
// byte of a truncated sequence; here a truncated sequence is one replacement.
QString decodeWithReplacements(QByteArrayView input)
{
    QString text;
    text.reserve(input.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    const qsizetype size = input.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            text += QChar(lead);
            ++i;
            continue;
        }
        // Length of the sequence and the allowed range of its second byte.
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        char32_t codePoint = length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        qsizetype next = i + 1;
        for (int k = 1; k < length; ++k) {
            const unsigned char allowedLow = k == 1 ? low : 0x80;
            const unsigned char allowedHigh = k == 1 ? high : 0xBF;
            if (next >= size || bytes[next] < allowedLow || bytes[next] > allowedHigh) {
                length = 0;
                break;
            }
            codePoint = (codePoint << 6) | (bytes[next] & 0x3F);
            ++next;
        }
        if (length == 0) {
            text += QChar(QChar::ReplacementCharacter);
        } else if (QChar::requiresSurrogates(codePoint)) {
            text += QChar(QChar::highSurrogate(codePoint));
            text += QChar(QChar::lowSurrogate(codePoint));
        } else {
            // Appended as it is: a conversion from UCS-4 text would take U+FEFF
            // for a byte order mark and drop it.
            text += QChar(static_cast<char16_t>(codePoint));
        }
        i = next;
    }
    return text;
}

} // namespace

QString Utf8Text::decode(QByteArrayView bytes)
{
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? decodeWithReplacements(bytes) : text;
}

void Utf8Text::bind(SQLite::Statement& statement, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    statement.bind(index, std::string(utf8.constData(), static_cast<size_t>(utf8.size())));
}

QString Utf8Text::read(const SQLite::Column& column)
{
    const char* text = column.getText();
    return decode(QByteArrayView(text, column.getBytes()));
}

} // namespace pindory
