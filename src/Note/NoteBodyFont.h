#pragma once

#include <QFont>
#include <QString>

namespace pindory {

// Turns a font-face preference into a font.
namespace NoteBodyFont {

// "system" is the system font; "system-rounded", "system-serif" and
// "system-monospaced" are the system font in that design, or the plain system
// font when the system has no face of that design; any other name is the
// installed font family of that name, else the system font. Sizes are in points,
// one point being one device-independent pixel, as everywhere in the layout.
QFont make(const QString& name, double size);

} // namespace NoteBodyFont

} // namespace pindory
