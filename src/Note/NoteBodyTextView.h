#pragma once

#include "ChecklistSyntax.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPlainTextEdit>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <optional>

class QPainter;

namespace pindory {

class NoteBodyHighlighter;
class Workspace;

// The plain-text editor of a note body. Besides ordinary editing (with undo) it
// draws checklist prefixes "- [ ] " / "- [x] " with a clickable box in place of
// the bracketed marker, underlines web addresses and opens them on a click, and
// continues or ends checklists on Return. Decorations are display-only: they
// never change the text and never become undo steps.
class NoteBodyTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    // A web address found in the text: where it is and what it opens.
    struct Link {
        ChecklistSyntax::Range range;
        QUrl url;
        bool operator==(const Link&) const = default;
    };

    explicit NoteBodyTextView(QWidget* parent = nullptr);
    ~NoteBodyTextView() override;

    // The whole text, lines separated by "\n", exactly as typed.
    QString text() const;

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
    // Opens a link value with the workspace: a QUrl as it is, a text made into an
    // address the way links() does; anything else is ignored.
    static void openLink(const QVariant& link, Workspace& workspace);

    // Where caps lock is read from (the X server by default); tests replace it.
    void setCapsLockProbe(std::function<bool()> probe) { m_capsLockProbe = std::move(probe); }

    // Viewport rectangle of the first line fragment of a checklist marker.
    QRectF markerRect(const ChecklistSyntax::Match& match) const;

Q_SIGNALS:
    // A click without a drag on a link; modifiers are those held when the button went up.
    void linkClicked(const QUrl& url, int characterIndex, Qt::KeyboardModifiers modifiers);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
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
    void drawChecklistBoxes(QPainter& painter);
    std::optional<ChecklistSyntax::Range> checkboxPrefix(const QPointF& point) const;
    void toggleChecklist(const ChecklistSyntax::Range& prefix);
    // The link at the insertion point nearest to the point, and that index.
    std::optional<std::pair<Link, int>> link(const QPointF& point) const;
    // The link under the character drawn at the point, and its index.
    std::optional<std::pair<Link, int>> linkUnderCharacter(const QPointF& point) const;
    std::optional<Link> linkAtIndex(qsizetype index) const;
    int characterIndexAt(const QPointF& point) const;
    // Checklist items of the blocks on screen.
    QList<ChecklistSyntax::Match> visibleItems() const;

    // Replaces a range through the editing path: one undo step, reported like
    // typing; the caret ends after the new text.
    void replaceRange(qsizetype start, qsizetype end, const QString& replacement);
    void placeCaret(qsizetype position);
    LineBounds lineAt(const QString& text, qsizetype position) const;

    QColor m_inkColor;
    QFont m_bodyFont;
    bool m_isApplyingShortcut = false;
    NoteBodyHighlighter* m_highlighter = nullptr;
    std::function<bool()> m_capsLockProbe;
    std::optional<PendingLinkClick> m_pendingLinkClick;
};

} // namespace pindory
