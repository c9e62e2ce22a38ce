#pragma once

#include <QFont>
#include <QString>

namespace pindory {

// Turns a font-face preference into a font.
namespace NoteBodyFont {

// "system" is the system font; "system-rounded" is the Quicksand face,
// "system-serif" and "system-monospaced" the system font in that design; each
// is the plain system font when the system has no face of that design; any other name is the
// installed font family of that name, else the system font. Sizes are in points,
// one point being one device-independent pixel, as everywhere in the layout.
QFont make(const QString& name, double size);

// A title in the same face as a body font, at its own size (points) and weight.
QFont titleFont(const QFont& bodyFont, double size, QFont::Weight weight);

} // namespace NoteBodyFont

} // namespace pindory
