#include "NoteBodyHighlighter.h"

#include "ChecklistSyntax.h"
#include "NoteBodyTextView.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace pindory {

namespace {

// Widths, in points, that the characters after a checklist prefix's hyphen take
// whatever the font and its size: the space before the box, each of the three
// hidden marker characters under the box, the space after it. The box (12 wide)
// is centred on the 16-wide marker, so it stands 5 from the hyphen and 5 from
// its text, and "[ ]" and "[x]" take the same room. Every width is a whole
// number of 64ths, the unit of text layout, so no rounding tells them apart.
constexpr qreal spaceWidth = 3;
constexpr qreal markerCharacterWidths[] = { 5.25, 5.5, 5.25 };

// Block states: whether a link runs on past the end of the block.
constexpr int noLink = 0;
constexpr int linkRunsOn = 1;

} // namespace

NoteBodyHighlighter::NoteBodyHighlighter(NoteBodyTextView* view)
    : QSyntaxHighlighter(view->document())
    , m_view(view)
{
}

void NoteBodyHighlighter::highlightBlock(const QString& text)
{
    // Links are those of the whole line, which may be held in several blocks:
    // a piece is read with the end of the piece before it and the start of
    // the one after it, and its block state says whether a link runs on past
    // its end.
    QTextCharFormat link;
    link.setFontUnderline(true);
    link.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    const QTextBlock block = currentBlock();
    const bool continues = !NoteBodyTextView::startsLine(block);
    QString context;
    bool partWord = false;
    if (continues) {
        const QString previous = block.previous().text();
        context = previous.right(lookBehind) + NoteBodyTextView::breakBefore(block);
        partWord = previous.size() > lookBehind;
    }
    const qsizetype offset = context.size();
    context += text;
    const qsizetype blockEnd = context.size();
    const QTextBlock next = block.next();
    if (next.isValid() && !NoteBodyTextView::startsLine(next)) {
        context += NoteBodyTextView::breakBefore(next) + next.text().left(lookAhead);
    }
    QList<std::pair<qsizetype, qsizetype>> ranges;
    if (continues && previousBlockState() == linkRunsOn) {
        ranges.append({ offset, NoteBodyTextView::linkTextEnd(context, offset) });
    }
    for (const NoteBodyTextView::Link& found : NoteBodyTextView::links(context)) {
        // The first character read may stand inside a longer word.
        if (found.range.start > 0 || !partWord) {
            ranges.append({ found.range.start, found.range.end() });
        }
    }
    int state = continues && text.isEmpty() ? previousBlockState() : noLink;
    for (const auto& [start, end] : std::as_const(ranges)) {
        const qsizetype from = std::max(start, offset);
        const qsizetype to = std::min(end, blockEnd);
        if (from < to) {
            setFormat(int(from - offset), int(to - from), link);
        }
        if (start < blockEnd && end >= blockEnd && blockEnd < context.size() && !text.isEmpty()) {
            state = linkRunsOn;
        }
    }
    setCurrentBlockState(state);
    // A checklist prefix stands only where a line starts.
    if (!NoteBodyTextView::startsLine(block)) {
        return;
    }
    // Each character after the hyphen gets a fixed advance: its own advance in
    // the body font corrected by letter spacing, without kerning.
    const QFontMetricsF metrics(document()->defaultFont());
    auto fixedWidth = [&metrics](QChar character, qreal width, bool visible) {
        QTextCharFormat format;
        format.setFontKerning(false);
        format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        format.setFontLetterSpacing(width - metrics.horizontalAdvance(character));
        if (!visible) {
            format.setForeground(Qt::transparent);
        }
        return format;
    };
    for (const ChecklistSyntax::Match& item : ChecklistSyntax::matches(text)) {
        const ChecklistSyntax::Range marker = item.marker();
        setFormat(int(marker.start - 1), 1, fixedWidth(text.at(marker.start - 1), spaceWidth, true));
        for (qsizetype index = 0; index < marker.length; ++index) {
            const qsizetype at = marker.start + index;
            setFormat(int(at), 1, fixedWidth(text.at(at), markerCharacterWidths[index], false));
        }
        setFormat(int(marker.end()), 1, fixedWidth(text.at(marker.end()), spaceWidth, true));
    }
}

} // namespace pindory
