#pragma once

#include "Rect.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace pindory {

// One attached display, in the application's coordinates (origin at the bottom
// left of the primary screen, y up). visibleFrame leaves out panels and docks.
// number identifies the display across runs; absent when the platform tells
// nothing that could identify it.
struct Screen {
    QString name;
    Rect frame;
    Rect visibleFrame;
    std::optional<quint32> number;

    bool operator==(const Screen&) const = default;
};

} // namespace pindory
