#include "NoteBodyTextView.h"

#include "KeyboardState.h"
#include "NoteBodyHighlighter.h"
#include "Workspace.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>

namespace pindory {

namespace {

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
    static const QRegularExpression pattern(QStringLiteral("(?i)\\b((?:https?://|www\\.)[^\\s<>()]+)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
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
    const QString address =
        text.startsWith(QLatin1String("http"), Qt::CaseInsensitive) ? text : QStringLiteral("https://") + text;
    QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    return url;
}

QString trimmedSpacesAndTabs(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && isBlank(text[start])) {
        ++start;
    }
    while (end > start && isBlank(text[end - 1])) {
        --end;
    }
    return text.mid(start, end - start).toString();
}

constexpr Qt::KeyboardModifiers caretModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

NoteBodyTextView::NoteBodyTextView(QWidget* parent)
    : QPlainTextEdit(parent), m_capsLockProbe(&KeyboardState::capsLockOn)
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
    applyAppearance(m_bodyFont, m_inkColor);
    // The margin is a format change of the document: not something to undo.
    document()->clearUndoRedoStacks();
}

NoteBodyTextView::~NoteBodyTextView() = default;

QString NoteBodyTextView::text() const
{
    // toPlainText() would turn non-breaking spaces into spaces; the raw text keeps
    // every character and separates blocks with the paragraph separator.
    QString raw = document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return raw;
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
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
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
            result.append(Link{ChecklistSyntax::Range{match.capturedStart(1), trimmed.size()}, *url});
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

NoteBodyTextView::LineBounds NoteBodyTextView::lineAt(const QString& text, qsizetype position) const
{
    position = std::clamp<qsizetype>(position, 0, text.size());
    const qsizetype start = position > 0 ? text.lastIndexOf(QLatin1Char('\n'), position - 1) + 1 : 0;
    qsizetype end = text.indexOf(QLatin1Char('\n'), position);
    if (end < 0) {
        end = text.size();
    }
    return {start, end};
}

void NoteBodyTextView::replaceRange(qsizetype start, qsizetype end, const QString& replacement)
{
    QTextCursor cursor(document());
    cursor.setPosition(int(start));
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    cursor.beginEditBlock();
    cursor.insertText(replacement);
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

void NoteBodyTextView::insertChecklistItem()
{
    const QString current = text();
    const QTextCursor cursor = textCursor();
    const LineBounds line = lineAt(current, cursor.selectionStart());
    const QString item = QStringLiteral("- [ ] ");
    if (!trimmedSpacesAndTabs(QStringView(current).mid(line.start, line.contentEnd - line.start)).isEmpty()) {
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
    const QString current = text();
    const LineBounds line = lineAt(current, textCursor().selectionStart());
    if (trimmedSpacesAndTabs(QStringView(current).mid(line.start, line.contentEnd - line.start)) !=
        QLatin1String("[]")) {
        return;
    }
    m_isApplyingShortcut = true;
    replaceRange(line.start, line.contentEnd, QStringLiteral("- [ ] "));
    m_isApplyingShortcut = false;
}

bool NoteBodyTextView::handleChecklistReturn()
{
    const QString current = text();
    const qsizetype caret = std::min<qsizetype>(textCursor().selectionStart(), current.size());
    const LineBounds line = lineAt(current, caret);
    const QString content = current.mid(line.start, line.contentEnd - line.start);
    const QRegularExpressionMatch match = ChecklistSyntax::regex().match(content);
    if (!match.hasMatch() || match.capturedStart() != 0) {
        return false;
    }
    const QString rest = trimmedSpacesAndTabs(QStringView(content).mid(match.capturedLength()));
    if (!rest.isEmpty()) {
        const QString moved = current.mid(caret, line.contentEnd - caret);
        replaceRange(caret, line.contentEnd, QStringLiteral("\n- [ ] ") + moved);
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
        QKeyEvent plain(QEvent::KeyPress, event->key(), event->modifiers() & Qt::KeypadModifier,
                        QStringLiteral("\r"), event->isAutoRepeat(), ushort(event->count()));
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

QList<ChecklistSyntax::Match> NoteBodyTextView::visibleItems() const
{
    QList<ChecklistSyntax::Match> result;
    const QTextBlock first = firstVisibleBlock();
    if (!first.isValid()) {
        return result;
    }
    const qsizetype from = first.position();
    const qreal bottom = viewport()->height();
    qsizetype to = from;
    QPointF offset = contentOffset();
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        to = block.position() + block.length();
        offset.ry() += blockBoundingRect(block).height();
        if (offset.y() > bottom) {
            break;
        }
    }
    for (const ChecklistSyntax::Match& item : ChecklistSyntax::matches(text())) {
        if (item.prefix.start >= from && item.prefix.start < to) {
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

void NoteBodyTextView::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
    QPainter painter(viewport());
    drawChecklistBoxes(painter);
}

void NoteBodyTextView::drawChecklistBoxes(QPainter& painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const ChecklistSyntax::Match& item : visibleItems()) {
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
                {box.left() + tickInset, box.center().y()},
                {box.left() + tickBottomX, box.bottom() - tickInset},
                {box.right() - tickInset, box.top() + tickInset},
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
    const QString current = text().mid(prefix.start, prefix.length);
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
        return std::pair{*found, index};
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
    const QPointF local =
        point - blockBoundingGeometry(block).translated(contentOffset()).topLeft() - layout->position();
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
        return std::pair{*found, index};
    }
    return std::nullopt;
}

void NoteBodyTextView::mousePressEvent(QMouseEvent* event)
{
    m_pendingLinkClick.reset();
    if (event->button() == Qt::LeftButton) {
        const QPointF point = event->position();
        if (const auto prefix = checkboxPrefix(point)) {
            const bool noModifier = event->modifiers() == Qt::NoModifier && !(m_capsLockProbe && m_capsLockProbe());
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
            m_pendingLinkClick = PendingLinkClick{found->first, found->second, event->position().toPoint()};
            event->accept();
            return;
        }
    }
    QPlainTextEdit::mousePressEvent(event);
}

void NoteBodyTextView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pendingLinkClick) {
        if ((event->position().toPoint() - m_pendingLinkClick->pressPosition).manhattanLength() >=
            QApplication::startDragDistance()) {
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
