#pragma once

#include "ChecklistSyntax.h"
#include "NoteBodyBlocks.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QUrl>
#include <QVariant>

#include <optional>

class QPainter;
class QTextCursor;

namespace pindory {

class NoteBodyHighlighter;
class Workspace;

// The plain-text editor of a note body. Besides ordinary editing (with undo) it
// draws checklist prefixes "- [ ] " / "- [x] " with a clickable box in place of
// the bracketed marker, underlines web addresses and opens them on a click, and
// continues or ends checklists on Return. Decorations are display-only: they
// never change the text and never become undo steps.
//
// The text round trip is lossless: text goes into the document and comes out
// of it as NoteBodyBlocks holds it, whether it is opened, typed, pasted or
// committed by an input method. The separator between two blocks carries the
// break that stood there in the text, so edits elsewhere, deletions around it,
// undo and redo keep it. A line that arrives longer than longLineLength (opened
// or pasted) is held in pieces; typing never cuts a line, so each edit stays
// one undo step. A line in pieces shows a shorter visual line where one piece
// ends; lines of ordinary notes are never cut and look as they always did.
class NoteBodyTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    // A web address found in the text: where it is and what it opens.
    struct Link {
        ChecklistSyntax::Range range;
        QUrl url;
        bool operator==(const Link&) const = default;
    };

    // Lines that arrive longer than this are held in pieces of at most pieceLength.
    static constexpr qsizetype longLineLength = NoteBodyBlocks::longLineLength;
    static constexpr qsizetype pieceLength = NoteBodyBlocks::pieceLength;

    explicit NoteBodyTextView(QWidget* parent = nullptr);
    ~NoteBodyTextView() override;

    // The whole text, every character as it was given or typed.
    QString text() const;
    // Replaces the whole text (no undo step; a fresh undo history).
    void setText(const QString& text);
    // True once after each change of the text since the last call; changes of
    // display formats alone do not count.
    bool takeEdit();

    QColor inkColor() const { return m_inkColor; }
    QFont bodyFont() const { return m_bodyFont; }

    // Text, caret, selection and checklist boxes in ink; text in the font.
    void applyAppearance(const QFont& font, const QColor& ink);
    // Recomputes the links and the hidden checklist markers over the whole text.
    void applyDecorations();
    // At the caret: a new "- [ ] " line after a line with text, or the blank line
    // filled with "- [ ] ".
    void insertChecklistItem();
    // Turns the caret's line into "- [ ] " when it holds only "[]" (and spaces or tabs).
    void expandBracketShortcutIfNeeded();

    // The web addresses in the text, in text order: "http://", "https://" or
    // "www." at a word boundary up to white space or one of < > ( ), less
    // trailing punctuation; "www." addresses open with "https://" in front.
    static QList<Link> links(const QString& text);
    // Where a link text that starts at `from` ends: at the first white space
    // or < > ( ), less trailing punctuation.
    static qsizetype linkTextEnd(QStringView text, qsizetype from);
    // Opens a link value with the workspace: a QUrl as it is, a text made into an
    // address the way links() does; anything else is ignored.
    static void openLink(const QVariant& link, Workspace& workspace);

    // Where caps lock is read from: the desktop by default (null); tests give their own.
    class CapsLockProbe {
    public:
        virtual ~CapsLockProbe() = default;
        virtual bool capsLockOn() const = 0;
    };
    // Not owned; it outlives the view.
    void setCapsLockProbe(const CapsLockProbe* probe) { m_capsLockProbe = probe; }

    // Viewport rectangle of the first line fragment of a checklist marker.
    QRectF markerRect(const ChecklistSyntax::Match& match) const;

    // True when the block continues the line of the block before it with no
    // character between them in the text (a cut between pieces).
    static bool isContinuation(const QTextBlock& block);
    // The line break that stands before the block in the text; empty where the
    // block continues a line held in pieces.
    static QString breakBefore(const QTextBlock& block);
    // True when a line of the text starts with the block.
    static bool startsLine(const QTextBlock& block);

Q_SIGNALS:
    // A click without a drag on a link; modifiers are those held when the button went up.
    void linkClicked(const QUrl& url, int characterIndex, Qt::KeyboardModifiers modifiers);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // A line of the text: its first and last block, in document positions.
    struct LineBounds {
        qsizetype start = 0;
        qsizetype contentEnd = 0;
    };
    struct PendingLinkClick {
        Link link;
        int characterIndex = 0;
        QPoint pressPosition;
    };

    bool handleChecklistReturn();
    void drawChecklistBoxes(QPainter& painter, const QRect& dirty);
    std::optional<ChecklistSyntax::Range> checkboxPrefix(const QPointF& point) const;
    void toggleChecklist(const ChecklistSyntax::Range& prefix);
    // The link at the insertion point nearest to the point, and that index.
    std::optional<std::pair<Link, int>> link(const QPointF& point) const;
    // The link under the character drawn at the point, and its index.
    std::optional<std::pair<Link, int>> linkUnderCharacter(const QPointF& point) const;
    std::optional<Link> linkAtIndex(qsizetype index) const;
    int characterIndexAt(const QPointF& point) const;
    // Checklist items of the blocks on screen, or of those within an area of the viewport.
    QList<ChecklistSyntax::Match> visibleItems(const QRect& area = QRect()) const;

    // The links of the whole line that holds the block (which may be held in
    // several blocks), in document positions; kept until the text changes.
    const QList<Link>& lineLinks(const QTextBlock& block) const;
    // Extends a selected word over the cuts of a line held in pieces.
    void selectWholeWord();
    // Backspace (or Delete when forward) without a selection: one character of
    // the text, a surrogate pair whole, never just a cut.
    void deleteCharacter(bool forward);
    // A caret or anchor inside a surrogate pair moves after it.
    void keepCursorOffPairs();

    // Replaces a range through the editing path: one undo step, reported like
    // typing; the caret ends after the new text.
    void replaceRange(qsizetype start, qsizetype end, const QString& replacement);
    void placeCaret(qsizetype position);
    LineBounds lineAt(qsizetype position) const;
    std::pair<qsizetype, qsizetype> contentAt(const LineBounds& line) const;
    // The text between two document positions, line breaks as in the text.
    QString textBetween(qsizetype start, qsizetype end) const;
    // Puts text in at the cursor, breaks as NoteBodyBlocks holds them; text
    // that arrives in bulk has its long lines held in pieces.
    void insertText(QTextCursor& cursor, QStringView text, bool inBulk);
    void insertBreak(QTextCursor& cursor, QStringView breakText);
    // Replaces the selection through insertText: one undo step.
    void replaceSelection(const QString& text, bool inBulk);
    void noteContentsChange(int from);

    QColor m_inkColor;
    QFont m_bodyFont;
    bool m_isApplyingShortcut = false;
    // True while the view itself changes block formats (not an edit).
    bool m_isMarking = false;
    // Some block may carry a break other than "\n" or continue a line.
    bool m_hasMarks = false;
    bool m_edited = false;
    struct LineLinks {
        LineBounds line;
        QList<Link> links;
    };
    mutable std::optional<LineLinks> m_lineLinks;
    NoteBodyHighlighter* m_highlighter = nullptr;
    const CapsLockProbe* m_capsLockProbe = nullptr;
    std::optional<PendingLinkClick> m_pendingLinkClick;
};

} // namespace pindory
