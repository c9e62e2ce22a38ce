#pragma once

#include "EdgeSide.h"
#include "NoteColor.h"
#include "Rect.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

namespace pindory {

// Where note windows go, which colour a new note gets and what title a note
// shows. Pure functions over frames in application coordinates (bottom-left
// origin). A frame's x and y are its origin as held; its width and height are
// taken as magnitudes. `visible` is the usable area of one display.
class NotePlacement {
public:
    NotePlacement() = delete;

    static constexpr double minimumWidth = 240;
    static constexpr double minimumHeight = 220;
    static constexpr double newNoteWidth = 280;
    static constexpr double newNoteHeight = 360;
    // Distance of a docked note from the deck-side edge of the visible frame.
    static constexpr double edgeInset = 16;
    // The deck's top line is visible.midY + deckTopOffset; a placed note's
    // bottom sits gapAboveDeck above it.
    static constexpr double deckTopOffset = 24;
    static constexpr double gapAboveDeck = 16;
    // A frame whose x lies within this of the docked x counts as docked.
    static constexpr double dockingTolerance = 80;
    static constexpr double liftSlack = 0.5;
    static constexpr double cascadeStep = 28;
    static constexpr double cascadeCollisionDistance = 8;
    static constexpr int cascadeLimit = 64;
    static constexpr double cascadeSettleDistance = 0.5;

    // The x at which a docked note of this width sits on the given edge.
    static double dockedX(double width, const Rect& visible, EdgeSide edge);

    // Beside the deck edge, just above the deck's top line (or hanging from the
    // top of the visible frame), at least the minimum size, inside `visible`.
    static Rect defaultFrame(const QSizeF& size, const Rect& visible, EdgeSide edge);

    // The frame of a note created on a display: the remembered position when the
    // last note was docked on this same display, else the default frame; with
    // the remembered size (or 280 x 360); cascaded away from awayFrom.
    static Rect frameForNewNote(const std::optional<Rect>& lastFrame, const std::optional<QString>& lastDisplayID,
        const QString& displayID, const Rect& visible, EdgeSide edge, const QList<Rect>& awayFrom);

    // The frame of a stored note being opened: at least the minimum size,
    // lifted clear of the deck, cascaded away from awayFrom.
    static Rect frameForOpening(const Rect& frame, const Rect& visible, EdgeSide edge, const QList<Rect>& awayFrom);

    // The height of a note window's top band, the strip by which it is dragged.
    static constexpr double grabBandHeight = 28;

    // Whether the frame's top band lies wholly on one of the screen frames: a
    // window whose band does not can no longer be grabbed and moved there.
    static bool isGrabbable(const Rect& frame, const QList<Rect>& screenFrames);

    // The first colour of the cycle that no active note has, else the colour
    // after the last used one.
    static NoteColor nextColor(NoteColor lastUsed, const QList<NoteColor>& active);

    // The trimmed title, else the first non-blank body line trimmed, else "Untitled".
    static QString displayTitle(const QString& title, const QString& body);

    // Building blocks of the rules above.

    // The frame cut to the size of `visible` and moved inside it.
    static Rect clamp(const Rect& frame, const Rect& visible);
    // A docked frame whose bottom is below the deck's top line moves up above it.
    static Rect liftAboveDeck(const Rect& frame, const Rect& visible, EdgeSide edge);
    // Steps the frame sideways and down while its origin is within 8 points of
    // another window's origin on both axes.
    static Rect cascade(const Rect& frame, const QList<Rect>& awayFrom, const Rect& visible);

    // The whitespace-and-newline set used for trimming titles.
    static bool isTrimmable(QChar c);
    // The text without isTrimmable characters at either end.
    static QString trimmed(const QString& text);
    // The characters that end a body line.
    static bool isLineBreak(QChar c);
    // The length of the line end that starts at text[at]: 2 for a carriage
    // return followed by a line feed, 1 for any other isLineBreak character,
    // 0 when no line ends there. Every reader of body lines (the title, the
    // library's previews, the editor) splits lines with it.
    static qsizetype lineBreakLength(QStringView text, qsizetype at);
};

} // namespace pindory
