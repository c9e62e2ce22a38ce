#pragma once

#include <QSyntaxHighlighter>

namespace pindory {

class NoteBodyTextView;

// Display-only formats of a note body: links underlined, the bracketed marker of
// every checklist prefix invisible (a box is painted in its place), and the
// prefix after its hyphen set in fixed widths, so that ticking a box moves no
// text and the box keeps its distance to its text at every size. The formats
// live in the text layout, never in the document, so they never reach the text
// or the undo stack.
class NoteBodyHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    // Decorates the view's document with the links the view finds.
    explicit NoteBodyHighlighter(NoteBodyTextView* view);

protected:
    void highlightBlock(const QString& text) override;

private:
    NoteBodyTextView* m_view;
};

} // namespace pindory
