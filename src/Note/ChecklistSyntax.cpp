/*
 * Finds every checklist prefix in a text with one shared regular expression, giving each prefix's
 * range and whether its box is ticked.
 */
#include "ChecklistSyntax.h"

namespace pindory::ChecklistSyntax {

const QRegularExpression& regex()
{
    static const QRegularExpression expression(QStringLiteral("^- \\[[ xX]\\] "), QRegularExpression::MultilineOption);
    return expression;
}

QList<Match> matches(const QString& text)
{
    QList<Match> result;
    QRegularExpressionMatchIterator it = regex().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedStart() < 0) {
            continue;
        }
        const QStringView prefix = match.capturedView();
        // The prefix is only "- [", the box character, "] ", so an x in it can only be the box: a
        // match at 40 gives prefix 40 to 46 and marker 42 to 45.
        result.append(Match { Range { match.capturedStart(), match.capturedLength() },
            prefix.contains(QLatin1Char('x'), Qt::CaseInsensitive) });
    }
    return result;
}

} // namespace pindory::ChecklistSyntax
