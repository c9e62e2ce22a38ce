#include "NoteBodyTextView.h"

#include "KeyboardState.h"
#include "NoteBodyHighlighter.h"
#include "Workspace.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontDatabase>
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

// The block format property that tells which line break stands before the
// block in the text. Absent is "\n"; a continuation has none (a piece of a
// long line).
constexpr int breakProperty = QTextFormat::UserProperty + 0x50;
enum BreakKind : int {
    lineFeed = 0,
    continuation = 1,
    crLf = 2,
    carriageReturn = 3,
    paragraphSeparator = 4,
    frameStart = 5,
    frameEnd = 6,
};

QStringView breakText(int kind)
{
    switch (kind) {
    case continuation:
        return u"";
    case crLf:
        return u"\r\n";
    case carriageReturn:
        return u"\r";
    case paragraphSeparator:
        return u"\u2029";
    case frameStart:
        return u"\uFDD0";
    case frameEnd:
        return u"\uFDD1";
    default:
        return u"\n";
    }
}

int breakKind(const QTextBlock& block)
{
    return block.blockFormat().intProperty(breakProperty);
}

// The line break that starts at text[at], read as Qt's plain-text insertion
// reads it: its kind and its length, or length 0 when there is none.
std::pair<int, qsizetype> breakAt(QStringView text, qsizetype at)
{
    switch (text[at].unicode()) {
    case u'\n':
        return { lineFeed, 1 };
    case u'\r':
        return at + 1 < text.size() && text[at + 1] == u'\n' ? std::pair<int, qsizetype> { crLf, 2 }
                                                             : std::pair<int, qsizetype> { carriageReturn, 1 };
    case 0x2029:
        return { paragraphSeparator, 1 };
    case 0xFDD0:
        return { frameStart, 1 };
    case 0xFDD1:
        return { frameEnd, 1 };
    default:
        return { lineFeed, 0 };
    }
}

// Where the piece of a long line that starts at `from` ends: at most
// pieceLength on, after a white space in its last stretch when there is one,
// never inside a surrogate pair or before a combining mark.
qsizetype pieceEnd(QStringView line, qsizetype from)
{
    constexpr qsizetype cutWindow = 256;
    const qsizetype end = from + NoteBodyTextView::pieceLength;
    if (end >= line.size()) {
        return line.size();
    }
    for (qsizetype at = end; at > end - cutWindow; --at) {
        if (line[at - 1].isSpace()) {
            return at;
        }
    }
    qsizetype cut = end;
    while (cut > from + 1 && (line[cut].isLowSurrogate() || line[cut].isMark())) {
        --cut;
    }
    return cut;
}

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

    m_highlighter = new NoteBodyHighlighter(document());
    connect(document(), &QTextDocument::contentsChange, this, &NoteBodyTextView::noteContentsChange);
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
    QString result;
    result.reserve(document()->characterCount());
    const QTextBlock first = document()->firstBlock();
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        if (block != first) {
            result += breakText(breakKind(block));
        }
        result += block.text();
    }
    return result;
}

void NoteBodyTextView::setText(const QString& text)
{
    // The document is given "\n" for every line break and for every cut between
    // the pieces of a long line; the blocks after other breaks and after cuts
    // are then marked.
    const QStringView view(text);
    bool plain = true;
    qsizetype lineStart = 0;
    for (qsizetype at = 0; at <= view.size() && plain; ++at) {
        const bool end = at == view.size();
        if (!end && breakAt(view, at).second == 0) {
            continue;
        }
        plain = at - lineStart <= longLineLength && (end || view[at] == u'\n');
        lineStart = at + 1;
    }
    QList<std::pair<int, int>> marks;
    QString shown;
    if (!plain) {
        shown.reserve(text.size() + text.size() / pieceLength + 1);
        int block = 0;
        auto addLine = [&](QStringView line) {
            if (line.size() <= longLineLength) {
                shown += line;
                return;
            }
            for (qsizetype from = 0; from < line.size();) {
                const qsizetype end = pieceEnd(line, from);
                if (from > 0) {
                    shown += QLatin1Char('\n');
                    marks.append({ ++block, continuation });
                }
                shown += line.mid(from, end - from);
                from = end;
            }
        };
        lineStart = 0;
        for (qsizetype at = 0; at < view.size();) {
            const auto [kind, length] = breakAt(view, at);
            if (length == 0) {
                ++at;
                continue;
            }
            addLine(view.mid(lineStart, at - lineStart));
            shown += QLatin1Char('\n');
            ++block;
            if (kind != lineFeed) {
                marks.append({ block, kind });
            }
            at += length;
            lineStart = at;
        }
        addLine(view.mid(lineStart));
    }

    m_isMarking = true;
    setPlainText(plain ? text : shown);
    if (!marks.isEmpty()) {
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        for (const auto& [number, kind] : marks) {
            const QTextBlock block = document()->findBlockByNumber(number);
            QTextBlockFormat format = block.blockFormat();
            format.setProperty(breakProperty, kind);
            cursor.setPosition(block.position());
            cursor.setBlockFormat(format);
        }
        cursor.endEditBlock();
        document()->clearUndoRedoStacks();
    }
    m_isMarking = false;
    m_hasMarks = !marks.isEmpty();
    m_edited = false;
    m_editStart = m_editEnd = -1;
}

bool NoteBodyTextView::takeEdit()
{
    return std::exchange(m_edited, false);
}

void NoteBodyTextView::noteContentsChange(int from, int removed, int added)
{
    Q_UNUSED(removed);
    if (m_isMarking) {
        return;
    }
    m_edited = true;
    m_editStart = m_editStart < 0 ? from : std::min<qsizetype>(m_editStart, from);
    m_editEnd = std::max<qsizetype>(m_editEnd, from + added);
}

bool NoteBodyTextView::isContinuation(const QTextBlock& block)
{
    return block.isValid() && breakKind(block) == continuation;
}

void NoteBodyTextView::tidyEditedLines()
{
    if (m_editStart < 0) {
        return;
    }
    const int last = document()->characterCount() - 1;
    const QTextBlock first = document()->findBlock(int(std::clamp<qsizetype>(m_editStart, 0, last)));
    const QTextBlock end = document()->findBlock(int(std::clamp<qsizetype>(m_editEnd, 0, last)));
    m_editStart = m_editEnd = -1;
    // Block numbers, from the last: each change leaves the blocks before it as they were.
    QList<int> edited;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        edited.prepend(block.blockNumber());
        if (block == end) {
            break;
        }
    }
    for (const int number : std::as_const(edited)) {
        const QTextBlock block = document()->findBlockByNumber(number);
        if (block.length() - 1 > longLineLength) {
            splitLongBlock(block);
        } else if (block.length() == 1 && (isContinuation(block) || isContinuation(block.next()))) {
            // An empty piece would show as an empty line: the break goes.
            m_isMarking = true;
            QTextCursor cursor(document());
            cursor.joinPreviousEditBlock();
            cursor.setPosition(isContinuation(block) ? block.position() - 1 : block.position());
            cursor.deleteChar();
            cursor.endEditBlock();
            m_isMarking = false;
        }
    }
}

void NoteBodyTextView::splitLongBlock(const QTextBlock& block)
{
    const QString content = block.text();
    QList<qsizetype> cuts;
    for (qsizetype from = 0; from < content.size();) {
        from = pieceEnd(content, from);
        if (from < content.size()) {
            cuts.prepend(from);
        }
    }
    m_isMarking = true;
    QTextCursor cursor(document());
    cursor.joinPreviousEditBlock();
    for (const qsizetype cut : std::as_const(cuts)) {
        cursor.setPosition(int(block.position() + cut));
        insertBreak(cursor, continuation);
    }
    cursor.endEditBlock();
    m_isMarking = false;
}

void NoteBodyTextView::insertBreak(QTextCursor& cursor, int kind)
{
    // A new block takes the format of the block it is split from; its break
    // is the one inserted.
    QTextBlockFormat format = cursor.blockFormat();
    if (kind == lineFeed) {
        format.clearProperty(breakProperty);
    } else {
        format.setProperty(breakProperty, kind);
        m_hasMarks = true;
    }
    cursor.insertBlock(format);
}

void NoteBodyTextView::insertPlainText(QTextCursor& cursor, QStringView text)
{
    auto insertLine = [&](QStringView line) {
        if (line.size() <= longLineLength) {
            cursor.insertText(line.toString());
            return;
        }
        for (qsizetype from = 0; from < line.size();) {
            const qsizetype end = pieceEnd(line, from);
            if (from > 0) {
                insertBreak(cursor, continuation);
            }
            cursor.insertText(line.mid(from, end - from).toString());
            from = end;
        }
    };
    qsizetype lineStart = 0;
    for (qsizetype at = 0; at < text.size();) {
        const auto [kind, length] = breakAt(text, at);
        if (length == 0) {
            ++at;
            continue;
        }
        insertLine(text.mid(lineStart, at - lineStart));
        insertBreak(cursor, kind);
        at += length;
        lineStart = at;
    }
    insertLine(text.mid(lineStart));
}

QString NoteBodyTextView::textBetween(qsizetype start, qsizetype end) const
{
    QString result;
    QTextBlock block = document()->findBlock(int(start));
    for (; block.isValid() && block.position() <= end; block = block.next()) {
        const qsizetype blockStart = block.position();
        if (blockStart > start) {
            result += breakText(breakKind(block));
        }
        const qsizetype from = std::max(start, blockStart) - blockStart;
        const qsizetype to = std::min<qsizetype>(end, blockStart + block.length() - 1) - blockStart;
        if (to > from) {
            result += block.text().mid(from, to - from);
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
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insertPlainText(cursor, source->text());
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
    while (isContinuation(first) && first.previous().isValid()) {
        first = first.previous();
    }
    while (isContinuation(last.next())) {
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
    insertPlainText(cursor, replacement);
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
        insertPlainText(cursor, u"\n- [ ] ");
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
        QTextCursor cursor = textCursor();
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        insertBreak(cursor, lineFeed);
        cursor.endEditBlock();
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    // Between two pieces of a long line the document holds a break that the
    // text has not: a deletion takes the character beyond it, and the caret
    // steps over it together with the character next to it.
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        if (event->key() == Qt::Key_Backspace && cursor.atBlockStart() && isContinuation(cursor.block())) {
            cursor.movePosition(QTextCursor::PreviousCharacter);
            setTextCursor(cursor);
        } else if (event->key() == Qt::Key_Delete && cursor.atBlockEnd() && isContinuation(cursor.block().next())) {
            cursor.movePosition(QTextCursor::NextCharacter);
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
        if (isContinuation(block) || offset.y() + boxSide < within.top() || top - boxSide > within.bottom()) {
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
    const qsizetype relative = index - block.position();
    for (Link found : links(block.text())) {
        if (relative >= found.range.start && relative < found.range.end()) {
            found.range.start += block.position();
            return found;
        }
    }
    return std::nullopt;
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
}

void NoteBodyTextView::contextMenuEvent(QContextMenuEvent* event)
{
    // No menu of its own: the event goes on to the widgets around the editor.
    event->ignore();
}

} // namespace pindory
