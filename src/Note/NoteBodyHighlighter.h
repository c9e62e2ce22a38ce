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
    explicit NoteBodyHighlighter(NoteBodyTextView* view);

    // How far into the pieces next to it a piece of a long line is read for
    // the links that go on across its cuts: back (the rest is in the previous
    // piece's block state, whether a link runs on at its end) and ahead.
    static constexpr qsizetype lookBehind = 9;
    static constexpr qsizetype lookAhead = 64;

protected:
    void highlightBlock(const QString& text) override;

private:
    NoteBodyTextView* m_view;
};

} // namespace pindory
