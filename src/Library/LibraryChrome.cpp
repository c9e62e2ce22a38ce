/*
 * Holds the fixed colours of the All Notes palette. Each accessor builds its colour once, in a
 * function-local static, on its first call and returns a reference to that one object, so callers
 * may keep the reference. hair() alone is derived, from ink() with a lower alpha.
 */
#include "LibraryChrome.h"

namespace pindory {

namespace {

// A fully opaque sRGB colour from 0–255 components; alpha stays at its default of full.
QColor opaque(int red, int green, int blue)
{
    return QColor::fromRgb(red, green, blue);
}

} // namespace

const QColor& LibraryChrome::matrix()
{
    static const QColor color = opaque(14, 15, 13);
    return color;
}

const QColor& LibraryChrome::matrix2()
{
    static const QColor color = opaque(19, 21, 18);
    return color;
}

const QColor& LibraryChrome::toastFill()
{
    static const QColor color = opaque(28, 30, 26);
    return color;
}

const QColor& LibraryChrome::ink()
{
    static const QColor color = opaque(232, 230, 221);
    return color;
}

const QColor& LibraryChrome::ink2()
{
    static const QColor color = opaque(156, 154, 142);
    return color;
}

const QColor& LibraryChrome::mute()
{
    static const QColor color = opaque(99, 97, 90);
    return color;
}

const QColor& LibraryChrome::amber()
{
    static const QColor color = opaque(255, 176, 0);
    return color;
}

const QColor& LibraryChrome::amberInk()
{
    static const QColor color = opaque(26, 20, 8);
    return color;
}

const QColor& LibraryChrome::hair()
{
    // The lambda runs once, on the first call of hair(); it calls ink(), whose own static is set
    // up by then if it was not already, so the order in which the colours are first used does not
    // matter.
    static const QColor color = [] {
        QColor c = ink();
        c.setAlphaF(0.12f);
        return c;
    }();
    return color;
}

} // namespace pindory
