#include "NumberText.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace pindory {

namespace {

// The C locale, whatever locale the application runs in.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

bool startsWithSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The shortest decimal text that reads back as the same double.
QString shortestText(double value)
{
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace

std::optional<double> NumberText::read(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // strtod would skip leading white space; such a text is not a number here.
    if (bytes.isEmpty() || startsWithSpace(bytes.front())) {
        return std::nullopt;
    }
    const char* begin = bytes.constData();
    char* end = nullptr;
    // Out of range values come back as an infinity or a tiny value, which is
    // what the literal means; errno is not an error here.
    const double value = strtod_l(begin, &end, cLocale());
    // Everything must be used up, including anything after an embedded NUL.
    if (end == begin || end != begin + bytes.size()) {
        return std::nullopt;
    }
    return value;
}

QString NumberText::preferenceText(double value)
{
    // Whole numbers inside the 64-bit integer range as plain digits; infinities,
    // not-a-number and larger values in their shortest form.
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (std::isfinite(value) && std::trunc(value) == value && value > -limit && value < limit) {
        return QString::number(static_cast<qint64>(value));
    }
    return shortestText(value);
}

QString NumberText::lastUsedText(double value)
{
    if (!std::isfinite(value)) {
        return shortestText(value);
    }
    // The shortest digits that read back exactly, written out without an
    // exponent: 1e5 is "100000", 5e-4 is "0.0005". The longest such text (the
    // smallest subnormal) has fewer than 330 characters.
    char buffer[400];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!text.contains(QLatin1Char('.'))) {
        text += QLatin1String(".0");
    }
    return text;
}

} // namespace pindory
