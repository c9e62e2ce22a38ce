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

} // namespace

NoteBodyHighlighter::NoteBodyHighlighter(NoteBodyTextView* view)
    : QSyntaxHighlighter(view->document())
    , m_view(view)
{
}

void NoteBodyHighlighter::highlightBlock(const QString& text)
{
    // Links are those of the whole line, which may be held in several blocks.
    QTextCharFormat link;
    link.setFontUnderline(true);
    link.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    const QTextBlock block = currentBlock();
    const qsizetype blockStart = block.position();
    const qsizetype blockEnd = blockStart + text.size();
    for (const NoteBodyTextView::Link& found : m_view->lineLinks(block)) {
        const qsizetype from = std::max(found.range.start, blockStart);
        const qsizetype to = std::min(found.range.end(), blockEnd);
        if (from < to) {
            setFormat(int(from - blockStart), int(to - from), link);
        }
    }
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
