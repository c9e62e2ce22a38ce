#pragma once

#include "NoteColor.h"
#include "NoteState.h"
#include "Rect.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace pindory {

// One note as every part of the application sees it. A plain value.
// Times are seconds since 1970 held at full double precision.
struct Note {
    QUuid id;
    QString title;
    QString body;
    NoteColor color = NoteColor::yellow;
    std::optional<QString> font;
    std::optional<double> fontSize;
    QStringList tags;
    NoteState state = NoteState::active;
    bool pinned = false;
    double sortOrder = 0;
    Rect frame;
    QString displayID;
    double createdAt = 0;
    double updatedAt = 0;

    // Every field equal; texts compare by canonical equivalence.
    bool operator==(const Note& other) const;
};

// Unicode canonical equivalence (NFC forms equal).
bool canonicallyEqual(const QString& a, const QString& b);

} // namespace pindory
