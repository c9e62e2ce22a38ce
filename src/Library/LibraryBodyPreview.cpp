/*
 * Walks the body one line at a time and trims each line. It drops blank lines and the optional
 * title line, and turns lines that begin with the checklist prefix into items, stopping once limit
 * lines are collected.
 */
#include "LibraryBodyPreview.h"

#include "ChecklistSyntax.h"
#include "NotePlacement.h"

namespace pindory {

namespace {

// Strips the characters the predicate accepts from both ends; a string made only of such
// characters gives an empty result.
QString trimmedWith(const QString& text, bool (*trimmable)(QChar))
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && trimmable(text.at(begin))) {
        ++begin;
    }
    while (end > begin && trimmable(text.at(end - 1))) {
        --end;
    }
    return text.mid(begin, end - begin);
}

bool isHorizontalSpace(QChar c)
{
    return NotePlacement::isTrimmable(c) && !NotePlacement::isLineBreak(c);
}

} // namespace

QList<LibraryBodyPreview::Line> LibraryBodyPreview::lines(const QString& body, bool skippingTitleFallback, int limit)
{
    QList<Line> result;
    bool skip = skippingTitleFallback;
    int number = 0;
    qsizetype start = 0;
    const qsizetype size = body.size();
    // The <= admits the empty line after a trailing break and gives an empty body a single pass.
    while (start <= size) {
        if (result.size() >= limit) {
            break;
        }
        qsizetype end = start;
        while (end < size && NotePlacement::lineBreakLength(body, end) == 0) {
            ++end;
        }
        const QString line = trimmedWith(body.mid(start, end - start), &NotePlacement::isTrimmable);
        if (!line.isEmpty()) {
            if (skip) {
                skip = false;
            } else {
                const QRegularExpressionMatch match = ChecklistSyntax::regex().match(line);
                if (match.hasMatch() && match.capturedStart() == 0) {
                    const QString prefix = match.captured();
                    // Any x or X in the matched prefix marks the item checked.
                    const bool checked = prefix.contains(QLatin1Char('x'), Qt::CaseInsensitive);
                    const QString text = trimmedWith(line.mid(prefix.size()), &isHorizontalSpace);
                    result.append(Line { number, Line::Kind::check, text, checked });
                } else {
                    result.append(Line { number, Line::Kind::text, line, false });
                }
            }
        }
        if (end >= size) {
            break;
        }
        // Steps past the whole break, so a CR LF pair counts once: a, CR LF, CR LF, b gives id 0
        // for a and id 2 for b.
        start = end + NotePlacement::lineBreakLength(body, end);
        ++number;
    }
    return result;
}

} // namespace pindory
