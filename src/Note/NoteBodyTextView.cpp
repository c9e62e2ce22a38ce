#include "NoteBodyTextView.h"

#include "KeyboardState.h"
#include "NoteBodyBlocks.h"
#include "NoteBodyHighlighter.h"
#include "Workspace.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>
#include <utility>

namespace pindory {

namespace {

// The character format property of a block separator that holds the break
// standing there in the text (absent: "\n"; empty: a cut between the pieces
// of a long line). The break lives on the separator itself, so a deletion
// keeps the breaks it does not remove and undo brings back those it does.
constexpr int breakProperty = QTextFormat::UserProperty + 0x50;

// Growth of a marker's rectangle for box clicks: left and right, top and bottom.
constexpr qreal boxSlopX = 3;
constexpr qreal boxSlopY = 2;
constexpr qreal boxSide = 12;
constexpr qreal boxRadius = 3;
constexpr qreal boxLineWidth = 1.2;
constexpr qreal tickLineWidth = 1.4;
constexpr qreal tickInset = 2.5;
constexpr qreal tickBottomX = 5;

const QRegularExpression& linkPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("(?i)\\b((?:https?://|www\\.)[^\\s<>()]+)"), QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

QString trimmedLinkText(QString text)
{
    static const QString trailing = QStringLiteral(".,;:!?)>]");
    while (!text.isEmpty() && trailing.contains(text.back())) {
        text.chop(1);
    }
    return text;
}

// The address a link text opens: itself with a scheme, else "https://" in front.
std::optional<QUrl> addressFor(const QString& text)
{
    const QString address
        = text.startsWith(QLatin1String("http"), Qt::CaseInsensitive) ? text : QStringLiteral("https://") + text;
    QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    return url;
}

// The character format of a separator that stands for a break.
QTextCharFormat separatorFormat(QStringView breakText)
{
    QTextCharFormat format;
    if (breakText != u"\n") {
        format.setProperty(breakProperty, breakText.toString());
    }
    return format;
}

// True when a position lies between the two halves of a surrogate pair.
bool splitsPair(const QTextDocument* document, int position)
{
    return position > 0 && document->characterAt(position).isLowSurrogate()
        && document->characterAt(position - 1).isHighSurrogate();
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_');
}

constexpr Qt::KeyboardModifiers caretModifiers
    = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

NoteBodyTextView::NoteBodyTextView(QWidget* parent)
    : QPlainTextEdit(parent)
{
    m_inkColor = QApplication::palette().color(QPalette::Text);
    m_bodyFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    m_bodyFont.setPixelSize(14);

    setUndoRedoEnabled(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setBackgroundVisible(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    // The application takes no drops; text arrives by typing and pasting only.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    // Text inset: 2 points left and right, 4 points top and bottom.
    document()->setDocumentMargin(2);
    setViewportMargins(0, 2, 0, 2);

    // Before the highlighter's own: the links it reads are those of the changed text.
    connect(document(), &QTextDocument::contentsChange, this, &NoteBodyTextView::noteContentsChange);
    m_highlighter = new NoteBodyHighlighter(this);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &NoteBodyTextView::keepCursorOffPairs);
    connect(this, &QPlainTextEdit::selectionChanged, this, &NoteBodyTextView::keepCursorOffPairs);
    applyAppearance(m_bodyFont, m_inkColor);
    // The margin is a format change of the document: not something to undo.
    document()->clearUndoRedoStacks();
}

NoteBodyTextView::~NoteBodyTextView() = default;

QString NoteBodyTextView::text() const
{
    if (!m_hasMarks) {
        // toPlainText() would turn non-breaking spaces into spaces; the raw text
        // keeps every character and separates blocks with the paragraph separator.
        QString raw = document()->toRawText();
        raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        return raw;
    }
    return textBetween(0, document()->characterCount() - 1);
}

void NoteBodyTextView::setText(const QString& text)
{
    // The document is given "\n" for every break; the separators of the other
    // breaks and of the cuts are then marked.
    const QList<NoteBodyBlocks::Block> blocks = NoteBodyBlocks::split(text, true);
    const bool plain = std::all_of(blocks.begin() + 1, blocks.end(),
        [](const NoteBodyBlocks::Block& block) { return block.breakBefore == u"\n"; });
    QString shown;
    if (!plain) {
        shown.reserve(text.size() + blocks.size());
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            if (i > 0) {
                shown += QLatin1Char('\n');
            }
            shown += blocks[i].text;
        }
    }

    m_isMarking = true;
    setPlainText(plain ? text : shown);
    if (!plain) {
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        QTextBlock block = document()->firstBlock();
        for (const NoteBodyBlocks::Block& piece : blocks) {
            if (block.blockNumber() > 0 && piece.breakBefore != u"\n") {
                cursor.setPosition(block.position() - 1);
                cursor.setPosition(block.position(), QTextCursor::KeepAnchor);
                cursor.setCharFormat(separatorFormat(piece.breakBefore));
            }
            block = block.next();
        }
        cursor.endEditBlock();
        document()->clearUndoRedoStacks();
    }
    m_isMarking = false;
    m_hasMarks = !plain;
    m_edited = false;
}

bool NoteBodyTextView::takeEdit()
{
    return std::exchange(m_edited, false);
}

void NoteBodyTextView::noteContentsChange(int from)
{
    m_lineLinks.reset();
    // The decorations of a piece read the start of the next one.
    const QTextBlock block = document()->findBlock(from);
    if (m_highlighter && isContinuation(block) && from - block.position() < NoteBodyHighlighter::lookAhead) {
        m_highlighter->rehighlightBlock(block.previous());
    }
    if (!m_isMarking) {
        m_edited = true;
    }
}

QString NoteBodyTextView::breakBefore(const QTextBlock& block)
{
    if (!block.isValid() || !block.previous().isValid()) {
        return QString();
    }
    const QVariant value = block.charFormat().property(breakProperty);
    return value.isValid() ? value.toString() : QStringLiteral("\n");
}

bool NoteBodyTextView::isContinuation(const QTextBlock& block)
{
    return block.isValid() && block.previous().isValid() && breakBefore(block).isEmpty();
}

bool NoteBodyTextView::startsLine(const QTextBlock& block)
{
    return block.isValid() && (!block.previous().isValid() || NoteBodyBlocks::endsLine(breakBefore(block)));
}

void NoteBodyTextView::keepCursorOffPairs()
{
    QTextCursor cursor = textCursor();
    const int anchor = cursor.anchor();
    const int position = cursor.position();
    if (!splitsPair(document(), anchor) && !splitsPair(document(), position)) {
        return;
    }
    cursor.setPosition(anchor + (splitsPair(document(), anchor) ? 1 : 0));
    cursor.setPosition(position + (splitsPair(document(), position) ? 1 : 0), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void NoteBodyTextView::insertBreak(QTextCursor& cursor, QStringView breakText)
{
    if (breakText != u"\n") {
        m_hasMarks = true;
    }
    cursor.insertBlock(QTextBlockFormat(), separatorFormat(breakText));
}

void NoteBodyTextView::insertText(QTextCursor& cursor, QStringView text, bool inBulk)
{
    const int firstBlock = cursor.blockNumber();
    const QList<NoteBodyBlocks::Block> blocks = NoteBodyBlocks::split(text, inBulk);
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (i > 0) {
            insertBreak(cursor, blocks[i].breakBefore);
        }
        if (!blocks[i].text.isEmpty()) {
            cursor.insertText(blocks[i].text.toString(), QTextCharFormat());
        }
    }
    if (!inBulk) {
        return;
    }
    // The text around the insertion joins its first and last piece: those
    // that became too long are cut too (the cursor moves with the text).
    for (int number = cursor.blockNumber(); number >= firstBlock; --number) {
        const QTextBlock block = document()->findBlockByNumber(number);
        if (block.length() - 1 <= NoteBodyBlocks::longLineLength) {
            continue;
        }
        const QString content = block.text();
        QList<qsizetype> cuts;
        for (qsizetype from = 0; from < content.size();) {
            from = NoteBodyBlocks::pieceEnd(content, from);
            if (from < content.size()) {
                cuts.prepend(from);
            }
        }
        QTextCursor cutter(document());
        for (const qsizetype cut : std::as_const(cuts)) {
            cutter.setPosition(int(block.position() + cut));
            insertBreak(cutter, u"");
        }
    }
}

QString NoteBodyTextView::textBetween(qsizetype start, qsizetype end) const
{
    QString result;
    QTextBlock block = document()->findBlock(int(start));
    for (; block.isValid() && block.position() <= end; block = block.next()) {
        const qsizetype blockStart = block.position();
        if (blockStart > start) {
            result += breakBefore(block);
        }
        const qsizetype from = std::max(start, blockStart) - blockStart;
        const qsizetype to = std::min<qsizetype>(end, blockStart + block.length() - 1) - blockStart;
        if (to > from) {
            result += QStringView(block.text()).mid(from, to - from);
        }
    }
    return result;
}

QMimeData* NoteBodyTextView::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto* mime = new QMimeData;
    mime->setText(textBetween(cursor.selectionStart(), cursor.selectionEnd()));
    return mime;
}

void NoteBodyTextView::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText()) {
        return;
    }
    replaceSelection(source->text(), true);
}

void NoteBodyTextView::replaceSelection(const QString& text, bool inBulk)
{
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insertText(cursor, text, inBulk);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void NoteBodyTextView::applyAppearance(const QFont& font, const QColor& ink)
{
    m_bodyFont = font;
    m_inkColor = ink;
    if (this->font() != font) {
        setFont(font);
        // The checklist prefixes' fixed widths are worked out in the body font.
        m_highlighter->rehighlight();
    }
    QPalette colours = palette();
    QColor selection = ink;
    selection.setAlphaF(0.18f);
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        colours.setColor(group, QPalette::Text, ink);
        colours.setColor(group, QPalette::Highlight, selection);
        // A selection paints only its background: selected characters keep their
        // own format, so text stays in ink and checklist markers stay hidden.
        colours.setBrush(group, QPalette::HighlightedText, Qt::NoBrush);
        colours.setColor(group, QPalette::Base, Qt::transparent);
        colours.setColor(group, QPalette::Window, Qt::transparent);
    }
    if (colours != palette()) {
        setPalette(colours);
    }
    viewport()->update();
}

void NoteBodyTextView::applyDecorations()
{
    // Highlighter formats are layout-only: no undo step, no change of the text.
    m_highlighter->rehighlight();
    viewport()->update();
}

QList<NoteBodyTextView::Link> NoteBodyTextView::links(const QString& text)
{
    QList<Link> result;
    QRegularExpressionMatchIterator it = linkPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString trimmed = trimmedLinkText(match.captured(1));
        if (const auto url = addressFor(trimmed)) {
            result.append(Link { ChecklistSyntax::Range { match.capturedStart(1), trimmed.size() }, *url });
        }
    }
    return result;
}

qsizetype NoteBodyTextView::linkTextEnd(QStringView text, qsizetype from)
{
    static const QRegularExpression separator(
        QStringLiteral("[\\s<>()]"), QRegularExpression::UseUnicodePropertiesOption);
    const qsizetype end = text.indexOf(separator, from);
    return from + trimmedLinkText(text.mid(from, (end < 0 ? text.size() : end) - from).toString()).size();
}

void NoteBodyTextView::openLink(const QVariant& link, Workspace& workspace)
{
    if (link.typeId() == QMetaType::QUrl) {
        workspace.openUrl(link.toUrl());
    } else if (link.typeId() == QMetaType::QString) {
        if (const auto url = addressFor(link.toString())) {
            workspace.openUrl(*url);
        }
    }
}

NoteBodyTextView::LineBounds NoteBodyTextView::lineAt(qsizetype position) const
{
    const int at = int(std::clamp<qsizetype>(position, 0, document()->characterCount() - 1));
    QTextBlock first = document()->findBlock(at);
    QTextBlock last = first;
    while (!startsLine(first)) {
        first = first.previous();
    }
    while (last.next().isValid() && !startsLine(last.next())) {
        last = last.next();
    }
    return { first.position(), last.position() + last.length() - 1 };
}

void NoteBodyTextView::replaceRange(qsizetype start, qsizetype end, const QString& replacement)
{
    QTextCursor cursor(document());
    cursor.setPosition(int(start));
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insertText(cursor, replacement, false);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void NoteBodyTextView::placeCaret(qsizetype position)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(int(std::clamp<qsizetype>(position, 0, document()->characterCount() - 1)));
    setTextCursor(cursor);
}

// The first and last character of a line that are neither spaces nor tabs, in
// document positions (the breaks between the pieces of a long line count as
// blanks); first > last when the line is blank.
std::pair<qsizetype, qsizetype> NoteBodyTextView::contentAt(const LineBounds& line) const
{
    const QTextDocument* document = this->document();
    auto isBlank = [document](qsizetype at) {
        const QChar c = document->characterAt(int(at));
        return c == QLatin1Char(' ') || c == QLatin1Char('\t')
            || (c == QChar::ParagraphSeparator && isContinuation(document->findBlock(int(at + 1))));
    };
    qsizetype first = line.start;
    while (first < line.contentEnd && isBlank(first)) {
        ++first;
    }
    qsizetype last = line.contentEnd - 1;
    while (last >= first && isBlank(last)) {
        --last;
    }
    return { first, last };
}

void NoteBodyTextView::insertChecklistItem()
{
    const QTextCursor cursor = textCursor();
    const LineBounds line = lineAt(cursor.selectionStart());
    const QString item = QStringLiteral("- [ ] ");
    if (const auto [first, last] = contentAt(line); first <= last) {
        replaceRange(cursor.selectionStart(), cursor.selectionEnd(), QLatin1Char('\n') + item);
    } else {
        replaceRange(line.start, line.contentEnd, item);
    }
}

void NoteBodyTextView::expandBracketShortcutIfNeeded()
{
    if (m_isApplyingShortcut) {
        return;
    }
    const LineBounds line = lineAt(textCursor().selectionStart());
    const auto [first, last] = contentAt(line);
    if (last - first != 1 || textBetween(first, last + 1) != QLatin1String("[]")) {
        return;
    }
    m_isApplyingShortcut = true;
    replaceRange(line.start, line.contentEnd, QStringLiteral("- [ ] "));
    m_isApplyingShortcut = false;
}

bool NoteBodyTextView::handleChecklistReturn()
{
    const qsizetype caret = std::min<qsizetype>(textCursor().selectionStart(), document()->characterCount() - 1);
    const LineBounds line = lineAt(caret);
    const QString head = textBetween(line.start, std::min(line.contentEnd, line.start + ChecklistSyntax::prefixLength));
    const QRegularExpressionMatch match = ChecklistSyntax::regex().match(head);
    if (!match.hasMatch() || match.capturedStart() != 0) {
        return false;
    }
    const auto [first, last] = contentAt(LineBounds { line.start + match.capturedLength(), line.contentEnd });
    if (first <= last) {
        // The text after the caret moves to the new item: the same as putting
        // the new line and prefix in at the caret, with the caret then at the
        // end of that line.
        QTextCursor cursor(document());
        cursor.setPosition(int(caret));
        cursor.beginEditBlock();
        insertText(cursor, u"\n- [ ] ", false);
        cursor.endEditBlock();
        cursor.setPosition(int(lineAt(cursor.position()).contentEnd));
        setTextCursor(cursor);
        ensureCursorVisible();
    } else {
        // An empty item ends the list: the line is emptied, no line break added.
        replaceRange(line.start, line.contentEnd, QString());
    }
    return true;
}

void NoteBodyTextView::keyPressEvent(QKeyEvent* event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool commandLike = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (isReturn && !commandLike) {
        if (handleChecklistReturn()) {
            event->accept();
            return;
        }
        // Every plain, Shift or Alt Return starts a new line ("\n"), never a soft
        // line separator.
        replaceSelection(QStringLiteral("\n"), false);
        event->accept();
        return;
    }
    // A key that types a line break (U+2029 from a desktop's typing tool) puts
    // it in as every other way of entering text does.
    if (!commandLike && NoteBodyBlocks::containsBreak(event->text())) {
        replaceSelection(event->text(), false);
        event->accept();
        return;
    }
    QTextCursor cursor = textCursor();
    // A selection of nothing but cuts selects no text: the keys act at the caret.
    constexpr int shortSelection = 8;
    if (cursor.hasSelection() && cursor.selectionEnd() - cursor.selectionStart() <= shortSelection
        && textBetween(cursor.selectionStart(), cursor.selectionEnd()).isEmpty()) {
        cursor.clearSelection();
        setTextCursor(cursor);
    }
    const bool backspace = event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier);
    const bool forwardDelete = event->matches(QKeySequence::Delete);
    if (!cursor.hasSelection() && (backspace || forwardDelete)) {
        deleteCharacter(forwardDelete);
        event->accept();
        return;
    }
    // Between two pieces of a long line the document holds a break that the
    // text has not: a word deletion starts beyond it, and the caret steps over
    // it together with the character next to it.
    if (!cursor.hasSelection()) {
        if (event->matches(QKeySequence::DeleteStartOfWord)) {
            while (cursor.atBlockStart() && isContinuation(cursor.block())) {
                cursor.setPosition(cursor.position() - 1);
            }
            setTextCursor(cursor);
        } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
            while (cursor.atBlockEnd() && isContinuation(cursor.block().next())) {
                cursor.setPosition(cursor.position() + 1);
            }
            setTextCursor(cursor);
        }
    }
    const int before = textCursor().position();
    QPlainTextEdit::keyPressEvent(event);
    const bool selecting
        = event->matches(QKeySequence::SelectNextChar) || event->matches(QKeySequence::SelectPreviousChar);
    const bool forward = event->matches(QKeySequence::MoveToNextChar) || event->matches(QKeySequence::SelectNextChar);
    const bool backward
        = event->matches(QKeySequence::MoveToPreviousChar) || event->matches(QKeySequence::SelectPreviousChar);
    QTextCursor after = textCursor();
    const auto mode = selecting ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    if (forward && after.position() == before + 1 && after.atBlockStart() && isContinuation(after.block())) {
        after.movePosition(QTextCursor::NextCharacter, mode);
        setTextCursor(after);
    } else if (backward && after.position() == before - 1 && after.atBlockEnd()
        && isContinuation(after.block().next())) {
        after.movePosition(QTextCursor::PreviousCharacter, mode);
        setTextCursor(after);
    }
}

void NoteBodyTextView::deleteCharacter(bool forward)
{
    const QTextDocument* document = this->document();
    QTextCursor cursor = textCursor();
    // Qt's own deletion of a single character joins the undo steps of the
    // deletions next to it as in any editor.
    bool own = true;
    int from = 0;
    int to = 0;
    if (forward) {
        while (cursor.atBlockEnd() && isContinuation(cursor.block().next())) {
            cursor.setPosition(cursor.position() + 1);
        }
        from = cursor.position();
        QTextCursor next = cursor;
        if (!next.movePosition(QTextCursor::NextCharacter)) {
            return;
        }
        to = next.position();
        if (splitsPair(document, to)) {
            ++to;
        }
        // Combining marks after a cut belong to the character before it.
        const QTextBlock after = document->findBlock(to + 1);
        if (after.position() == to + 1 && isContinuation(after) && document->characterAt(to + 1).isMark()) {
            to += 2;
            while (to < after.position() + after.length() - 1 && document->characterAt(to).isMark()) {
                ++to;
            }
        }
    } else {
        while (cursor.atBlockStart() && isContinuation(cursor.block())) {
            cursor.setPosition(cursor.position() - 1);
        }
        to = cursor.position();
        if (to == 0) {
            return;
        }
        own = !splitsPair(document, to - 1);
        from = own ? to - 1 : to - 2;
    }
    // A deletion of more than one character is one step however the document
    // holds those characters.
    own = own && to - from == 1;
    if (own) {
        if (forward) {
            cursor.deleteChar();
        } else {
            cursor.deletePreviousChar();
        }
    } else {
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    setTextCursor(cursor);
    ensureCursorVisible();
}

void NoteBodyTextView::inputMethodEvent(QInputMethodEvent* event)
{
    if (!NoteBodyBlocks::containsBreak(event->commitString())) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // A commit that holds line breaks goes in as typed text with breaks does;
    // the composition goes on as the event says.
    QTextCursor cursor = textCursor();
    if (event->replacementLength() > 0) {
        const int at = cursor.position() + event->replacementStart();
        cursor.setPosition(std::clamp(at, 0, document()->characterCount() - 1));
        cursor.setPosition(
            std::clamp(at + event->replacementLength(), 0, document()->characterCount() - 1), QTextCursor::KeepAnchor);
        setTextCursor(cursor);
    }
    replaceSelection(event->commitString(), false);
    QInputMethodEvent composition(event->preeditString(), event->attributes());
    QPlainTextEdit::inputMethodEvent(&composition);
    event->accept();
}

QList<ChecklistSyntax::Match> NoteBodyTextView::visibleItems(const QRect& area) const
{
    QList<ChecklistSyntax::Match> result;
    const QRect within = area.isNull() ? viewport()->rect() : area;
    QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid() && offset.y() <= within.bottom();
         block = block.next()) {
        const qreal top = offset.y();
        offset.ry() += blockBoundingRect(block).height();
        // A box may reach a few points beyond its line.
        if (!startsLine(block) || offset.y() + boxSide < within.top() || top - boxSide > within.bottom()) {
            continue;
        }
        // A checklist prefix stands at the start of its line, so within its first block.
        for (ChecklistSyntax::Match item : ChecklistSyntax::matches(block.text().left(ChecklistSyntax::prefixLength))) {
            item.prefix.start += block.position();
            result.append(item);
        }
    }
    return result;
}

QRectF NoteBodyTextView::markerRect(const ChecklistSyntax::Match& match) const
{
    const ChecklistSyntax::Range marker = match.marker();
    const QTextBlock block = document()->findBlock(int(marker.start));
    const QTextLayout* layout = block.isValid() ? block.layout() : nullptr;
    if (!layout) {
        return {};
    }
    // The block's geometry lays the block out first when it has not been yet
    // (a block whose formats just changed waits for its next use).
    const QRectF blockGeometry = blockBoundingGeometry(block);
    const int relative = int(marker.start) - block.position();
    const QTextLine line = layout->lineForTextPosition(relative);
    if (!line.isValid()) {
        return {};
    }
    // The first line fragment of the three marker characters.
    const int relativeEnd = std::min(relative + int(marker.length), line.textStart() + line.textLength());
    const qreal left = line.cursorToX(relative);
    const qreal right = line.cursorToX(relativeEnd);
    const QPointF origin = blockGeometry.translated(contentOffset()).topLeft() + layout->position();
    return QRectF(origin.x() + left, origin.y() + line.y(), right - left, line.height());
}

void NoteBodyTextView::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    // The editor scrolls by lines and keeps its first line when it gets
    // shorter (the saved status row appearing above it, a shorter window):
    // a caret line that was in view would end up below it.
    const int lost = event->oldSize().height() - event->size().height();
    if (event->oldSize().isValid() && lost > 0) {
        const QRect caret = cursorRect();
        const int height = viewport()->height();
        if (caret.top() >= 0 && caret.top() < height + lost && caret.bottom() > height) {
            ensureCursorVisible();
        }
    }
}

void NoteBodyTextView::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
    QPainter painter(viewport());
    drawChecklistBoxes(painter, event->rect());
}

void NoteBodyTextView::drawChecklistBoxes(QPainter& painter, const QRect& dirty)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const ChecklistSyntax::Match& item : visibleItems(dirty)) {
        const QRectF marker = markerRect(item);
        if (marker.isEmpty() && marker.topLeft().isNull()) {
            continue;
        }
        const QRectF box(marker.center().x() - boxSide / 2, marker.center().y() - boxSide / 2, boxSide, boxSide);
        painter.setPen(QPen(m_inkColor, boxLineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, boxRadius, boxRadius);
        if (item.isChecked) {
            QPen tick(m_inkColor, tickLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter.setPen(tick);
            const QPointF points[] = {
                { box.left() + tickInset, box.center().y() },
                { box.left() + tickBottomX, box.bottom() - tickInset },
                { box.right() - tickInset, box.top() + tickInset },
            };
            painter.drawPolyline(points, 3);
        }
    }
    painter.restore();
}

std::optional<ChecklistSyntax::Range> NoteBodyTextView::checkboxPrefix(const QPointF& point) const
{
    for (const ChecklistSyntax::Match& item : visibleItems()) {
        const QRectF target = markerRect(item).adjusted(-boxSlopX, -boxSlopY, boxSlopX, boxSlopY);
        if (target.contains(point)) {
            return item.prefix;
        }
    }
    return std::nullopt;
}

void NoteBodyTextView::toggleChecklist(const ChecklistSyntax::Range& prefix)
{
    const QString current = textBetween(prefix.start, prefix.end());
    const bool checked = current.contains(QLatin1Char('x'), Qt::CaseInsensitive);
    // Keep the caret and selection where they are.
    const QTextCursor before = textCursor();
    const int anchor = before.anchor();
    const int position = before.position();
    replaceRange(prefix.start, prefix.end(), checked ? QStringLiteral("- [ ] ") : QStringLiteral("- [x] "));
    QTextCursor after = textCursor();
    after.setPosition(anchor);
    after.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(after);
}

std::optional<NoteBodyTextView::Link> NoteBodyTextView::linkAtIndex(qsizetype index) const
{
    const QTextBlock block = document()->findBlock(int(index));
    if (!block.isValid() || index < 0 || index >= block.position() + block.length() - 1) {
        return std::nullopt;
    }
    for (const Link& found : lineLinks(block)) {
        if (index >= found.range.start && index < found.range.end()) {
            return found;
        }
    }
    return std::nullopt;
}

const QList<NoteBodyTextView::Link>& NoteBodyTextView::lineLinks(const QTextBlock& block) const
{
    const qsizetype at = block.position();
    if (m_lineLinks && at >= m_lineLinks->line.start && at <= m_lineLinks->line.contentEnd) {
        return m_lineLinks->links;
    }
    const LineBounds line = lineAt(at);
    // The line's text, and where each of its blocks starts in it and in the document.
    QString text;
    QList<std::pair<qsizetype, qsizetype>> starts;
    for (QTextBlock piece = document()->findBlock(int(line.start));
         piece.isValid() && piece.position() <= line.contentEnd; piece = piece.next()) {
        if (piece.position() > line.start) {
            text += breakBefore(piece);
        }
        starts.append({ text.size(), piece.position() });
        text += piece.text();
    }
    auto position = [&starts](qsizetype offset) {
        const auto after = std::upper_bound(starts.cbegin(), starts.cend(), offset,
            [](qsizetype value, const std::pair<qsizetype, qsizetype>& start) { return value < start.first; });
        const auto& [textStart, documentStart] = *std::prev(after);
        return documentStart + (offset - textStart);
    };
    QList<Link> found = links(text);
    for (Link& link : found) {
        const qsizetype start = position(link.range.start);
        link.range = ChecklistSyntax::Range { start, position(link.range.end()) - start };
    }
    m_lineLinks = LineLinks { line, std::move(found) };
    return m_lineLinks->links;
}

std::optional<std::pair<NoteBodyTextView::Link, int>> NoteBodyTextView::link(const QPointF& point) const
{
    const int index = cursorForPosition(point.toPoint()).position();
    if (const auto found = linkAtIndex(index)) {
        return std::pair { *found, index };
    }
    return std::nullopt;
}

int NoteBodyTextView::characterIndexAt(const QPointF& point) const
{
    const QTextCursor nearest = cursorForPosition(point.toPoint());
    const QTextBlock block = nearest.block();
    const QTextLayout* layout = block.layout();
    if (!layout) {
        return -1;
    }
    const QPointF local
        = point - blockBoundingGeometry(block).translated(contentOffset()).topLeft() - layout->position();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        if (local.y() < line.y() || local.y() >= line.y() + line.height()) {
            continue;
        }
        if (local.x() < line.x() || local.x() >= line.x() + line.naturalTextWidth()) {
            return -1;
        }
        return block.position() + line.xToCursor(local.x(), QTextLine::CursorOnCharacter);
    }
    return -1;
}

std::optional<std::pair<NoteBodyTextView::Link, int>> NoteBodyTextView::linkUnderCharacter(const QPointF& point) const
{
    const int index = characterIndexAt(point);
    if (index < 0) {
        return std::nullopt;
    }
    if (const auto found = linkAtIndex(index)) {
        return std::pair { *found, index };
    }
    return std::nullopt;
}

void NoteBodyTextView::mousePressEvent(QMouseEvent* event)
{
    m_pendingLinkClick.reset();
    if (event->button() == Qt::LeftButton) {
        const QPointF point = event->position();
        if (const auto prefix = checkboxPrefix(point)) {
            const bool capsLock = m_capsLockProbe ? m_capsLockProbe->capsLockOn() : KeyboardState::capsLockOn();
            const bool noModifier = event->modifiers() == Qt::NoModifier && !capsLock;
            if (noModifier) {
                toggleChecklist(*prefix);
                event->accept();
                return;
            }
        }
        if (event->modifiers() & caretModifiers) {
            if (const auto found = link(point)) {
                placeCaret(found->second);
                event->accept();
                return;
            }
        } else if (const auto found = linkUnderCharacter(point)) {
            // A click on a link acts when the button goes up without a drag.
            m_pendingLinkClick = PendingLinkClick { found->first, found->second, event->position().toPoint() };
            event->accept();
            return;
        }
    }
    QPlainTextEdit::mousePressEvent(event);
}

void NoteBodyTextView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pendingLinkClick) {
        if ((event->position().toPoint() - m_pendingLinkClick->pressPosition).manhattanLength()
            >= QApplication::startDragDistance()) {
            m_pendingLinkClick.reset();
        }
        event->accept();
        return;
    }
    if (event->buttons() == Qt::NoButton) {
        viewport()->setCursor(linkUnderCharacter(event->position()) ? Qt::PointingHandCursor : Qt::IBeamCursor);
    }
    QPlainTextEdit::mouseMoveEvent(event);
}

void NoteBodyTextView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pendingLinkClick && event->button() == Qt::LeftButton) {
        const PendingLinkClick pending = *m_pendingLinkClick;
        m_pendingLinkClick.reset();
        const auto found = linkUnderCharacter(event->position());
        if (found && found->first.range == pending.link.range) {
            Q_EMIT linkClicked(pending.link.url, pending.characterIndex, event->modifiers());
        }
        event->accept();
        return;
    }
    QPlainTextEdit::mouseReleaseEvent(event);
}

void NoteBodyTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second click on a box toggles it again rather than selecting a word.
    if (event->button() == Qt::LeftButton && checkboxPrefix(event->position())) {
        mousePressEvent(event);
        return;
    }
    QPlainTextEdit::mouseDoubleClickEvent(event);
    selectWholeWord();
}

void NoteBodyTextView::selectWholeWord()
{
    QTextCursor selection = textCursor();
    if (!selection.hasSelection()) {
        return;
    }
    // A word goes on across a cut when letters stand on both sides of it.
    const QTextDocument* document = this->document();
    auto joins = [document](int cut) {
        return cut > 0 && isContinuation(document->findBlock(cut + 1))
            && isWordCharacter(document->characterAt(cut - 1)) && isWordCharacter(document->characterAt(cut + 1));
    };
    int start = selection.selectionStart();
    int end = selection.selectionEnd();
    QTextCursor word(this->document());
    while (document->findBlock(start).position() == start && joins(start - 1)) {
        word.setPosition(start - 1);
        word.select(QTextCursor::WordUnderCursor);
        if (word.selectionStart() >= start - 1) {
            break;
        }
        start = word.selectionStart();
    }
    while (end + 1 < document->characterCount() && document->findBlock(end + 1).position() == end + 1 && joins(end)) {
        word.setPosition(end + 1);
        word.select(QTextCursor::WordUnderCursor);
        if (word.selectionEnd() <= end + 1) {
            break;
        }
        end = word.selectionEnd();
    }
    const bool forward = selection.anchor() <= selection.position();
    selection.setPosition(forward ? start : end);
    selection.setPosition(forward ? end : start, QTextCursor::KeepAnchor);
    setTextCursor(selection);
}

void NoteBodyTextView::contextMenuEvent(QContextMenuEvent* event)
{
    // No menu of its own: the event goes on to the widgets around the editor.
    event->ignore();
}

} // namespace pindory
