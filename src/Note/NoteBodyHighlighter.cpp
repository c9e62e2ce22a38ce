#include "NoteBodyHighlighter.h"

#include "ChecklistSyntax.h"
#include "NoteBodyTextView.h"

namespace pindory {

NoteBodyHighlighter::NoteBodyHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

void NoteBodyHighlighter::highlightBlock(const QString& text)
{
    // Links and checklist prefixes never span a line break, so each block is
    // decorated on its own.
    QTextCharFormat link;
    link.setFontUnderline(true);
    link.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    for (const NoteBodyTextView::Link& found : NoteBodyTextView::links(text)) {
        setFormat(int(found.range.start), int(found.range.length), link);
    }
    QTextCharFormat hidden;
    hidden.setForeground(Qt::transparent);
    for (const ChecklistSyntax::Match& item : ChecklistSyntax::matches(text)) {
        const ChecklistSyntax::Range marker = item.marker();
        setFormat(int(marker.start), int(marker.length), hidden);
    }
}

} // namespace pindory
