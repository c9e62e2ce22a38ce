#pragma once

#include <QString>

#include <optional>

namespace pindory {

// The text forms of numbers in preference rows.
class NumberText {
public:
    // The whole text as one C-locale floating-point literal (decimal with
    // optional fraction and exponent, hexadecimal, infinity or not-a-number),
    // with nothing before or after it; none otherwise.
    static std::optional<double> read(const QString& text);

    // Preference rows: a whole value as its integer digits ("14", "200"),
    // anything else as the shortest text that reads back exactly ("13.5").
    static QString preferenceText(double value);

    // Last-used rows: the shortest text that reads back exactly, always with a
    // fraction part and never with an exponent ("240.0", "84.25", "100000.0",
    // "0.0005"); infinities and not-a-number as "inf", "-inf", "nan".
    static QString lastUsedText(double value);
};

} // namespace pindory
