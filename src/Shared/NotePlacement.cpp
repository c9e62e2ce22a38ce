/*
 * Computes frames for note windows, the colour for a new note and a note's displayed title, all as
 * pure functions over Rect values. New and reopened notes both end in cascade: frameForNewNote
 * picks a remembered docked position or defaultFrame, and frameForOpening raises the size and
 * lifts a docked frame above the deck. cascade then clamps into the visible frame and steps away
 * from other windows' origins. displayTitle splits lines with lineBreakLength and trims with
 * trimmed.
 */
#include "NotePlacement.h"

#include <algorithm>
#include <cmath>

namespace pindory {

namespace {

double magnitude(double value)
{
    return std::fabs(value);
}

// Where the bottom of a note of this height goes above the deck: just above
// the deck's top line, or hanging from the top of the visible frame.
double yAboveDeck(double height, const Rect& visible)
{
    // The bottom goes gapAboveDeck over the deck's top line: for a visible frame with midY 400
    // that is 400 + 24 + 16 = 440.
    double y = (visible.midY() + NotePlacement::deckTopOffset) + NotePlacement::gapAboveDeck;
    // A note that would pass maxY is moved down until its top meets maxY: with maxY 800, height
    // 400 gives y 400.
    if (y + height > visible.maxY()) {
        y = visible.maxY() - height;
    }
    return y;
}

double raisedWidth(double width)
{
    // A size at or under the minimum becomes the minimum: width 200 becomes 240.
    return width <= NotePlacement::minimumWidth ? NotePlacement::minimumWidth : width;
}

double raisedHeight(double height)
{
    return height <= NotePlacement::minimumHeight ? NotePlacement::minimumHeight : height;
}

} // namespace

double NotePlacement::dockedX(double width, const Rect& visible, EdgeSide edge)
{
    if (edge == EdgeSide::left) {
        return visible.minX() + edgeInset;
    }
    // On the right the note's right edge sits edgeInset inside maxX: maxX 1440 and width 280 give
    // x 1144.
    return (visible.maxX() + (-edgeInset)) - width;
}

Rect NotePlacement::clamp(const Rect& frame, const Rect& visible)
{
    const double visibleWidth = magnitude(visible.width);
    const double visibleHeight = magnitude(visible.height);
    const double w = visibleWidth < magnitude(frame.width) ? visibleWidth : magnitude(frame.width);
    const double h = visibleHeight < magnitude(frame.height) ? visibleHeight : magnitude(frame.height);

    double x = frame.x;
    if (x <= visible.minX()) {
        x = visible.minX();
    }
    // Runs after the minX check, and w never exceeds the visible width, so both limits can hold:
    // visible 0 to 1000 and x 900 with width 280 give x 720.
    if (visible.maxX() - w < x) {
        x = visible.maxX() - w;
    }
    double y = frame.y;
    if (y <= visible.minY()) {
        y = visible.minY();
    }
    if (visible.maxY() - h < y) {
        y = visible.maxY() - h;
    }
    return Rect { x, y, w, h };
}

Rect NotePlacement::defaultFrame(const QSizeF& size, const Rect& visible, EdgeSide edge)
{
    const double w = raisedWidth(size.width());
    const double h = raisedHeight(size.height());
    return clamp(Rect { dockedX(w, visible, edge), yAboveDeck(h, visible), w, h }, visible);
}

Rect NotePlacement::liftAboveDeck(const Rect& frame, const Rect& visible, EdgeSide edge)
{
    const double w = magnitude(frame.width);
    const double h = magnitude(frame.height);
    // A frame farther than dockingTolerance from the docked x for its own width is left where the
    // user put it.
    if (std::fabs(frame.x - dockedX(w, visible, edge)) > dockingTolerance) {
        return frame;
    }
    // A bottom at the deck line, or less than liftSlack under it, is left alone.
    if (!(frame.minY() + liftSlack < visible.midY() + deckTopOffset)) {
        return frame;
    }
    return clamp(Rect { frame.x, yAboveDeck(h, visible), w, h }, visible);
}

Rect NotePlacement::cascade(const Rect& frame, const QList<Rect>& awayFrom, const Rect& visible)
{
    Rect f = clamp(frame, visible);
    if (awayFrom.isEmpty()) {
        return f;
    }
    // Only origins are compared: windows of any size collide when both x and y differ by less than
    // 8.
    const auto collides = [&f](const Rect& other) {
        return std::fabs(f.x - other.x) < cascadeCollisionDistance
            && std::fabs(f.y - other.y) < cascadeCollisionDistance;
    };
    for (int moves = 0;; ++moves) {
        if (std::none_of(awayFrom.begin(), awayFrom.end(), collides)) {
            return f;
        }
        // After cascadeLimit moves the frame reached is returned even if it still collides.
        if (moves == cascadeLimit) {
            return f;
        }
        // Steps right when the right edge stays inside, else left when the left edge stays inside,
        // else not sideways at all.
        double dx = 0;
        if (f.maxX() + cascadeStep <= visible.maxX()) {
            dx = cascadeStep;
        } else if (visible.minX() <= f.minX() - cascadeStep) {
            dx = -cascadeStep;
        }
        // Subtracting from y moves down in the bottom-left origin: a frame at (100, 500) near a
        // window at (104, 503) steps to (128, 472) when there is room on the right.
        const Rect next = clamp(Rect { f.x + dx, f.y - cascadeStep, magnitude(f.width), magnitude(f.height) }, visible);
        const double move = std::hypot(next.x - f.x, next.y - f.y);
        f = next;
        // No room left sideways or down.
        if (move < cascadeSettleDistance) {
            return f;
        }
    }
}

Rect NotePlacement::frameForNewNote(const std::optional<Rect>& lastFrame, const std::optional<QString>& lastDisplayID,
    const QString& displayID, const Rect& visible, EdgeSide edge, const QList<Rect>& awayFrom)
{
    const double w = raisedWidth(lastFrame ? magnitude(lastFrame->width) : newNoteWidth);
    const double h = raisedHeight(lastFrame ? magnitude(lastFrame->height) : newNoteHeight);

    // The remembered origin is kept only when the last note was on this same display and still
    // counts as docked on the current edge.
    const bool keepPosition = lastFrame && lastDisplayID && *lastDisplayID == displayID
        && std::fabs(lastFrame->x - dockedX(magnitude(lastFrame->width), visible, edge)) <= dockingTolerance;
    const Rect frame
        = keepPosition ? Rect { lastFrame->x, lastFrame->y, w, h } : defaultFrame(QSizeF(w, h), visible, edge);
    return cascade(frame, awayFrom, visible);
}

Rect NotePlacement::frameForOpening(const Rect& frame, const Rect& visible, EdgeSide edge, const QList<Rect>& awayFrom)
{
    const Rect raised { frame.x, frame.y, raisedWidth(magnitude(frame.width)), raisedHeight(magnitude(frame.height)) };
    return cascade(liftAboveDeck(raised, visible, edge), awayFrom, visible);
}

bool NotePlacement::isGrabbable(const Rect& frame, const QList<Rect>& screenFrames)
{
    const double top = frame.maxY();
    // The band runs down from the top edge by grabBandHeight, or covers the whole frame when it is
    // shorter.
    const double band = std::min(grabBandHeight, magnitude(frame.height));
    return std::any_of(screenFrames.cbegin(), screenFrames.cend(), [&](const Rect& screen) {
        // Band and frame width must fit inside a single screen; a frame straddling two screens
        // fails even if together they cover it.
        return frame.minX() >= screen.minX() && frame.maxX() <= screen.maxX() && top - band >= screen.minY()
            && top <= screen.maxY();
    });
}

NoteColor NotePlacement::nextColor(NoteColor lastUsed, const QList<NoteColor>& active)
{
    // Cycle order breaks ties: with only yellow and green active, blue is chosen.
    for (NoteColor color : NoteColors::allCases) {
        if (!active.contains(color)) {
            return color;
        }
    }
    // Every colour is in use, so the cycle continues after lastUsed, wrapping from grey back to
    // yellow.
    const std::size_t next = (static_cast<std::size_t>(NoteColors::index(lastUsed)) + 1) % NoteColors::allCases.size();
    return NoteColors::allCases[next];
}

QString NotePlacement::displayTitle(const QString& title, const QString& body)
{
    const QString trimmedTitle = trimmed(title);
    if (!trimmedTitle.isEmpty()) {
        return trimmedTitle;
    }
    qsizetype start = 0;
    // Runs one past the end so the text after the last line break is checked as a final line.
    for (qsizetype i = 0; i <= body.size();) {
        const qsizetype breakLength = i < body.size() ? lineBreakLength(body, i) : 1;
        if (breakLength == 0) {
            ++i;
            continue;
        }
        const QString line = trimmed(body.mid(start, i - start));
        if (!line.isEmpty()) {
            return line;
        }
        // Skipping the whole break keeps a CR LF pair from yielding an extra empty line: body "
        // \r\nShopping\n" gives "Shopping".
        i += breakLength;
        start = i;
    }
    return QStringLiteral("Untitled");
}

bool NotePlacement::isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

qsizetype NotePlacement::lineBreakLength(QStringView text, qsizetype at)
{
    if (!isLineBreak(text[at])) {
        return 0;
    }
    return text[at] == QLatin1Char('\r') && at + 1 < text.size() && text[at + 1] == QLatin1Char('\n') ? 2 : 1;
}

bool NotePlacement::isTrimmable(QChar c)
{
    // Tab is listed on its own because it is a control character, not a space separator.
    return c.category() == QChar::Separator_Space || c == QLatin1Char('\t') || isLineBreak(c);
}

QString NotePlacement::trimmed(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmable(text.at(begin))) {
        ++begin;
    }
    while (end > begin && isTrimmable(text.at(end - 1))) {
        --end;
    }
    return text.mid(begin, end - begin);
}

} // namespace pindory
