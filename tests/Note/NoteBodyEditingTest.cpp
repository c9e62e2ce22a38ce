/*
 * Drives a NoteBodyTextView inside a NoteTextView with real key events, input-method commits and
 * clipboard pastes, and checks the text against strings built by hand. The body holds a long line
 * as several blocks (pieces), and each block knows the break that comes before it in the stored
 * text, so the fixture's position and textIndex helpers walk the blocks and add each breakBefore
 * length to convert between text indices and document positions. Every reported edit is echoed
 * back through setText, as a note does, and each check covers both the editor's text and the last
 * text stored. The tests cover scripted edits with undo and redo, deletions that must keep break
 * kinds, breaks arriving by each input path, links and words that span cuts, and a seeded random
 * run checked against a plain string model.
 */
#include "FakeWorkspace.h"
#include "NoteBodyFont.h"
#include "NoteBodyTextView.h"
#include "NoteColor.h"
#include "NoteTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace pindory {
namespace {

// An editor in a window, driven by keys, the clipboard and the input method,
// with helpers that speak in text indices (the text as stored) and map them to
// the document's positions through the blocks the editor holds.
class NoteBodyEditingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(320, 420);
        auto* layout = new QVBoxLayout(&window);
        // Owned by the window as its parent; the layout only places it.
        view = new NoteTextView(workspace, &window);
        layout->addWidget(view);
        // The inner editor that receives the keys, clicks and focus.
        body = view->textView();
        NoteTextView::Inputs inputs;
        inputs.ink = NoteColors::ink(NoteColor::yellow);
        inputs.font = NoteBodyFont::make(QStringLiteral("system"), 14);
        view->setInputs(inputs);
        // What a note does with each reported edit: reads the text and gives it back.
        QObject::connect(view, &NoteTextView::textEdited, view, [this] {
            stored = view->text();
            view->setText(stored);
        });
        window.show();
        // Caret rectangles and clicks need the window laid out and on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void open(const QString& text)
    {
        view->setText(text);
        // stored starts as the opened text, so a check made before any edit compares against it.
        stored = text;
        body->setFocus();
        placeCaret(0);
    }

    // The document position of a text index; where a line held in pieces is
    // cut, the position after the cut unless `beforeCut`.
    int position(qsizetype index, bool beforeCut = false) const
    {
        // Example: blocks "ab" and "cd" joined by a CR LF break. Index 4 is not in the first block
        // (0 to 2); adding 2 for the block and 2 for the break brings at to 4, which is the second
        // block's start, document position 3.
        qsizetype at = 0;
        const QTextBlock first = body->document()->firstBlock();
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            if (block != first) {
                // The first block has no break before it; each later one adds its break's length
                // in the stored text, which for CR LF is 2 while the document holds a single block
                // separator.
                at += NoteBodyTextView::breakBefore(block).size();
            }
            // A block's length counts the separator after it, which is not text.
            const qsizetype length = block.length() - 1;
            // When the next block continues this line, the end of this block and the start of the
            // next share one text index, and the later position is chosen unless beforeCut asks
            // for the earlier one.
            const bool cutNext = NoteBodyTextView::isContinuation(block.next());
            if (index >= at && (index < at + length || (index == at + length && (beforeCut || !cutNext)))) {
                return block.position() + int(index - at);
            }
            at += length;
        }
        // An index beyond the text fails the test and falls back to position 0.
        ADD_FAILURE() << "no position for text index " << index;
        return 0;
    }

    // The text index of a document position.
    qsizetype textIndex(int position) const
    {
        qsizetype at = 0;
        const QTextBlock first = body->document()->firstBlock();
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            if (block != first) {
                at += NoteBodyTextView::breakBefore(block).size();
            }
            // The block's own end counts as inside it, so the end of a piece gives the same index
            // as the start of the piece that follows it.
            if (position <= block.position() + block.length() - 1) {
                return at + (position - block.position());
            }
            at += block.length() - 1;
        }
        // A position past the last block gives the full length of the text.
        return at;
    }

    void placeCaret(int position)
    {
        QTextCursor cursor = body->textCursor();
        cursor.setPosition(position);
        body->setTextCursor(cursor);
    }

    void selectText(qsizetype from, qsizetype to)
    {
        QTextCursor cursor = body->textCursor();
        cursor.setPosition(position(from));
        // The end takes the position before a cut, so a selection that ends at a cut stays inside
        // the earlier piece.
        cursor.setPosition(position(to, true), QTextCursor::KeepAnchor);
        body->setTextCursor(cursor);
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(body, Qt::Key(key), modifiers);
    }
    void undo() { key(Qt::Key_Z, Qt::ControlModifier); }
    void redo() { key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }

    // One key event carrying the text, as a desktop's typing tool sends a
    // character that has no key of its own.
    void typeKeyText(const QString& text)
    {
        // Key_unknown leaves only the event's text to act on, so the editor has to insert it as
        // text rather than treat it as a known key.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(body, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(body, &release);
    }

    // Each character (a surrogate pair as one) typed as a key.
    void type(const QString& text)
    {
        for (qsizetype at = 0; at < text.size();) {
            // A high surrogate followed by anything goes out with the next unit; at the very end
            // it goes alone.
            const qsizetype length = text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
            typeKeyText(text.mid(at, length));
            at += length;
        }
    }

    void commit(const QString& text)
    {
        QInputMethodEvent event;
        // No preedit, only a commit, which replaces the selection or goes in at the caret.
        event.setCommitString(text);
        QApplication::sendEvent(body, &event);
    }

    void paste(const QString& text)
    {
        // Ctrl+V follows, so the text arrives through the editor's own paste shortcut.
        QGuiApplication::clipboard()->setText(text);
        key(Qt::Key_V, Qt::ControlModifier);
    }

    // Link clicks are checked against its openedUrls list.
    FakeWorkspace workspace;
    QWidget window;
    NoteTextView* view = nullptr;
    NoteBodyTextView* body = nullptr;
    // The text last reported to the note.
    QString stored;
};

QString words(qsizetype size, quint32 seed)
{
    // Eight words, matching bounded(8) below.
    static const char* const list[] = { "apple", "river", "stone", "paper", "window", "coffee", "planet", "ticket" };
    // A fixed seed gives the same text every run.
    QRandomGenerator random(seed);
    QString text;
    while (text.size() < size) {
        text += QLatin1String(list[random.bounded(8)]);
        text += QLatin1Char(' ');
    }
    // Cut to exactly size characters, so the text may end inside a word or right after a space.
    text.truncate(size);
    return text;
}

// Equal texts, or where they first differ, with some text around it escaped.
::testing::AssertionResult sameText(const QString& actual, const QString& expected)
{
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    // at ends at the first differing index, or at the shorter length when one text is a prefix of
    // the other.
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    auto around = [at](const QString& text) {
        QString shown;
        // 24 characters starting 8 before the difference, or from the start when it comes earlier.
        for (const QChar c : QStringView(text).mid(std::max<qsizetype>(at - 8, 0), 24)) {
            shown += c.unicode() >= 0x20 && c.unicode() < 0x7F
                ? QString(c)
                : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        }
        return shown.toStdString();
    };
    return ::testing::AssertionFailure() << "texts of " << actual.size() << " and " << expected.size()
                                         << " characters differ at " << at << ": \"" << around(actual)
                                         << "\" against \"" << around(expected) << "\"";
}

bool hasLoneSurrogate(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high half must be followed by a low half, and a low half must follow a high one;
        // either one missing means a character was split.
        if (text[i].isHighSurrogate() && (i + 1 == text.size() || !text[i + 1].isLowSurrogate())) {
            return true;
        }
        if (text[i].isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate())) {
            return true;
        }
    }
    return false;
}

// Each edit, from the text opened, is a list of steps; after each step the
// text is exact, Ctrl+Z steps back through the text before each step to the
// text opened and no further, and Ctrl+Shift+Z forward again to the last.
TEST_F(NoteBodyEditingTest, EditsAcrossThePiecesOfALongLineAreExactAndUndoStepByStep)
{
    // One 9,000-character line with no breaks, so it is held in pieces.
    const QString longWords = words(9000, 1);
    const QString thumb = QStringLiteral("\U0001F44D");
    // A line cut after the space before the thumb: the pair and an accented
    // letter start the second piece.
    const QString pairAtCut = QString(2000, QLatin1Char('a')) + QStringLiteral(" ") + thumb + QStringLiteral("e\u0301")
        + QString(3000, QLatin1Char('b'));
    // A CR LF replaces two characters at 4,000 and a paragraph separator one at 6,000, so the
    // paste brings two kinds of break.
    const QString pasted = words(9000, 2).replace(4000, 2, QStringLiteral("\r\n")).replace(6000, 1, QChar(0x2029));

    struct Step {
        std::function<void()> act;
        std::function<QString(const QString&)> expected;
    };
    struct Edit {
        const char* name;
        QString opened;
        QList<Step> steps;
    };
    // Indices in each step count the text as the earlier steps left it: after "AB C" and "D" the
    // text is 4,099 long, so 4099 is its end; the second Return goes at 7001 because the first one
    // shifted the text by one.
    const QList<Edit> edits = {
        { "type past 4,096 characters", QString(4094, QLatin1Char('x')),
            {
                { [this] { placeCaret(4094), type(QStringLiteral("AB C")); },
                    [](const QString& t) { return t + QStringLiteral("AB C"); } },
                { [this] { placeCaret(100), type(QStringLiteral("D")); },
                    [](const QString& t) { return QString(t).insert(100, QLatin1Char('D')); } },
                { [this] { placeCaret(position(4099)), type(QStringLiteral("EFG")); },
                    [](const QString& t) { return t + QStringLiteral("EFG"); } },
            } },
        { "Return inside a piece", longWords,
            {
                { [this] { placeCaret(position(3000)), key(Qt::Key_Return); },
                    [](const QString& t) { return QString(t).insert(3000, QLatin1Char('\n')); } },
                { [this] { placeCaret(position(7001)), key(Qt::Key_Return); },
                    [](const QString& t) { return QString(t).insert(7001, QLatin1Char('\n')); } },
            } },
        { "paste 9,000 characters", QStringLiteral("first\r\nsecond"),
            {
                { [&, this] { placeCaret(3), paste(pasted); },
                    [&](const QString& t) { return QString(t).insert(3, pasted); } },
                { [&, this] { placeCaret(body->document()->characterCount() - 1), paste(pasted); },
                    [&](const QString& t) { return t + pasted; } },
            } },
        { "delete across a cut", QStringLiteral("first\r\nsecond\u2029third\n") + QString(5000, QLatin1Char('A')),
            {
                // From the start of a line into the second piece of the long line.
                { [this] { selectText(7, 20 + 3000), key(Qt::Key_Delete); },
                    [](const QString& t) { return QString(t).remove(7, 3013); } },
                { [this] { selectText(7, 1500), key(Qt::Key_Backspace); },
                    [](const QString& t) { return QString(t).remove(7, 1493); } },
            } },
        { "Ctrl+Backspace at a piece's start", longWords,
            {
                { [this] {
                     // Document position of the second block, where the first cut of the single
                     // long line lies.
                     placeCaret(body->document()->findBlockByNumber(1).position());
                     key(Qt::Key_Backspace, Qt::ControlModifier);
                 },
                    [this](const QString& t) {
                        // The cut follows a space: the word before it goes with that space.
                        const qsizetype cut = body->document()->findBlockByNumber(1).position() - 1;
                        // The character at cut - 1 is the space before the cut, so the search
                        // starts one earlier and finds the space before the word: in "river stone
                        // " with the cut after it, only "stone " is removed.
                        const qsizetype start = t.lastIndexOf(QLatin1Char(' '), cut - 2) + 1;
                        return QString(t).remove(start, cut - start);
                    } },
            } },
        { "a surrogate pair and a combining mark at a cut", pairAtCut,
            {
                // Delete at the end of the first piece takes the pair whole.
                { [this] { placeCaret(2001), key(Qt::Key_Delete); },
                    [](const QString& t) { return QString(t).remove(2001, 2); } },
                // Backspace after the accented letter takes the mark.
                { [this] { placeCaret(position(2003)), key(Qt::Key_Backspace); },
                    [](const QString& t) { return QString(t).remove(2002, 1); } },
                { [&, this] { placeCaret(position(2001)), type(thumb + QStringLiteral("o\u0301")); },
                    [&](const QString& t) { return QString(t).insert(2001, thumb + QStringLiteral("o\u0301")); } },
            } },
        { "Delete between a virama and an emoji", QStringLiteral("\u0915\u094D") + thumb + QStringLiteral("z"),
            {
                { [this] { placeCaret(2), key(Qt::Key_Delete); },
                    [](const QString& t) { return QString(t).remove(2, 2); } },
            } },
    };

    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        open(edit.opened);
        QStringList texts { edit.opened };
        bool exact = true;
        for (const Step& step : edit.steps) {
            // Computed before the act, from the text the previous step should have left, so
            // expectations never depend on the editor's output.
            const QString expected = step.expected(texts.last());
            step.act();
            texts.append(expected);
            exact = sameText(body->text(), expected);
            EXPECT_TRUE(sameText(body->text(), expected)) << "step " << texts.size() - 1;
            EXPECT_TRUE(sameText(stored, expected)) << "step " << texts.size() - 1;
            if (!exact) {
                // After the first wrong step, the later steps and the undo checks would only
                // repeat that failure, so this edit stops here.
                break;
            }
        }
        if (!exact) {
            continue;
        }
        // texts[back] is the text before step back + 1, so each undo should move exactly one step.
        for (qsizetype back = texts.size() - 2; back >= 0; --back) {
            undo();
            EXPECT_TRUE(sameText(body->text(), texts[back])) << "undo to before step " << back + 1;
        }
        // One undo too many must not reach before the opened text.
        undo();
        EXPECT_TRUE(sameText(body->text(), edit.opened)) << "nothing before the text opened";
        for (qsizetype forward = 1; forward < texts.size(); ++forward) {
            redo();
            EXPECT_TRUE(sameText(body->text(), texts[forward])) << "redo of step " << forward;
        }
        redo();
        EXPECT_TRUE(sameText(body->text(), texts.last())) << "nothing after the last step";
        // The stored text follows undo and redo as well.
        EXPECT_TRUE(sameText(stored, texts.last()));
    }
}

// A deletion keeps the kind of each break it leaves and removes those inside it.
TEST_F(NoteBodyEditingTest, DeletionsKeepTheBreaksTheyDoNotRemove)
{
    struct Case {
        const char* name;
        QString opened;
        qsizetype from;
        qsizetype to;
        int key;
        QString expected;
    };
    const QString along(5000, QLatin1Char('A'));
    // Indices are text indices: in the first case 6 is where "second" starts and 13 + 3000 lies
    // 3,000 characters into the long line; in the last case 2 to 7 covers "b", the separator, "c"
    // and the CR LF, leaving "a\rd".
    const QList<Case> cases = {
        { "from a line's start into the second piece", QStringLiteral("first\nsecond\n") + along, 6, 13 + 3000,
            Qt::Key_Delete, QStringLiteral("first\n") + along.mid(3000) },
        { "a selection after a CR LF line", QStringLiteral("one\r\ntwo\nthree"), 5, 9, Qt::Key_Delete,
            QStringLiteral("one\r\nthree") },
        { "a selection after a paragraph separator", QStringLiteral("one\u2029two\rthree"), 4, 8, Qt::Key_Delete,
            QStringLiteral("one\u2029three") },
        { "Backspace after an empty paragraph-separated line", QStringLiteral("one\u2029\ntwo"), 5, 5,
            Qt::Key_Backspace, QStringLiteral("one\u2029two") },
        { "Backspace after an empty CR LF line", QStringLiteral("one\r\n\ntwo"), 6, 6, Qt::Key_Backspace,
            QStringLiteral("one\r\ntwo") },
        { "Delete of an empty line's break", QStringLiteral("one\r\n\ntwo"), 5, 5, Qt::Key_Delete,
            QStringLiteral("one\r\ntwo") },
        { "across two kinds", QStringLiteral("a\rb\u2029c\r\nd"), 2, 7, Qt::Key_Backspace, QStringLiteral("a\rd") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.opened);
        // Equal ends mean a caret, so the key removes a single character or break.
        if (c.from == c.to) {
            placeCaret(position(c.from));
        } else {
            selectText(c.from, c.to);
        }
        key(c.key);
        EXPECT_TRUE(sameText(body->text(), c.expected));
        EXPECT_TRUE(sameText(stored, c.expected));
    }
}

// Line breaks typed as keys, committed by an input method or pasted are held
// as the same breaks, in short lines and at the end of long ones.
TEST_F(NoteBodyEditingTest, BreaksArriveTheSameWayByEveryPath)
{
    const QString along(5000, QLatin1Char('A'));
    struct Path {
        const char* name;
        std::function<void(const QString&)> insert;
    };
    const QList<Path> paths = {
        { "key", [this](const QString& text) { type(text); } },
        { "input method", [this](const QString& text) { commit(text); } },
        { "paste", [this](const QString& text) { paste(text); } },
    };
    // A paragraph separator, an LF, an LF between letters, a line separator, and a CR LF followed
    // by a lone CR.
    const QStringList inserted = { QStringLiteral("\u2029"), QStringLiteral("\n"), QStringLiteral("x\ny"),
        QStringLiteral("\u2028"), QStringLiteral("p\r\nq\rr") };
    for (const Path& path : paths) {
        for (const QString& text : inserted) {
            // Text containing a CR goes only through the input method and the clipboard.
            if (path.name == std::string_view("key") && text.contains(QLatin1Char('\r'))) {
                continue;
            }
            // Once into a short text and once at the end of a 5,000-character line that is held in
            // pieces.
            for (const QString& opened : { QStringLiteral("one\r\ntwo"), QStringLiteral("one\r\n") + along }) {
                SCOPED_TRACE(std::string(path.name) + " " + QString(text).toHtmlEscaped().toStdString() + " into "
                    + std::to_string(opened.size()));
                open(opened);
                // characterCount includes the document's final paragraph separator, so one less is
                // the last caret position.
                placeCaret(body->document()->characterCount() - 1);
                path.insert(text);
                // Each break comes out in the stored text as the same characters it went in as.
                EXPECT_TRUE(sameText(body->text(), opened + text));
                EXPECT_TRUE(sameText(stored, opened + text));
            }
        }
    }
}

// Links and words are those of the whole line, wherever its pieces are cut.
TEST_F(NoteBodyEditingTest, LinksAndWordsSpanTheCutsOfALongLine)
{
    // 20 characters of scheme and host plus 500 a's, 520 in all, starting at index 1701 after the
    // x's and a space.
    const QString address = QStringLiteral("https://example.com/") + QString(500, QLatin1Char('a'));
    const QString linked
        = QString(1700, QLatin1Char('x')) + QStringLiteral(" ") + address + QStringLiteral(" ") + words(3000, 3);
    // Nothing separates the a's from "www", so no word boundary precedes it and nothing in this
    // text becomes a link.
    const QString noBoundary
        = QString(2048, QLatin1Char('a')) + QStringLiteral("www.example.com/") + QString(3000, QLatin1Char('b'));
    struct Case {
        const char* name;
        QString text;
        qsizetype clicked; // text index
        std::optional<QUrl> opens;
    };
    const QList<Case> cases = {
        { "before the cut", linked, 1701 + 100, QUrl(address) },
        { "after the cut", linked, 1701 + 480, QUrl(address) },
        { "no word boundary before www", noBoundary, 2048 + 4, std::nullopt },
        { "no word boundary, after the cut", noBoundary, 4200, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.text);
        ASSERT_GT(body->document()->blockCount(), 1) << "held in pieces";
        const int at = position(c.clicked);
        placeCaret(at);
        // Scrolled into view so the click lands inside the viewport.
        body->ensureCursorVisible();
        QTextCursor cursor = body->textCursor();
        const QRect left = body->cursorRect(cursor);
        cursor.setPosition(at + 1);
        const QRect right = body->cursorRect(cursor);
        // Midway between the caret rectangles before and after the clicked character, on the
        // caret's line: the middle of that character.
        const QPoint centre((left.center().x() + right.center().x()) / 2, left.center().y());
        workspace.openedUrls.clear();
        QTest::mouseClick(body->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        EXPECT_EQ(workspace.openedUrls, c.opens ? QList<QUrl> { *c.opens } : QList<QUrl> {});

        // Underlined exactly where the address stands, in every piece.
        const qsizetype linkStart = c.opens ? c.text.indexOf(address) : -1;
        for (QTextBlock block = body->document()->firstBlock(); block.isValid(); block = block.next()) {
            // Asking for the block's rectangle gets it laid out, so its format ranges are in place
            // before they are read.
            body->document()->documentLayout()->blockBoundingRect(block);
            // Sampled every 97 characters to keep the scan short.
            for (qsizetype i = 0; i < block.length() - 1; i += 97) {
                const qsizetype index = textIndex(block.position() + int(i));
                bool underlined = false;
                for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
                    // Format ranges use positions within the block, so i is compared with them
                    // directly.
                    underlined = underlined
                        || (range.format.fontUnderline() && range.start <= i && i < range.start + range.length);
                }
                const bool inLink = linkStart >= 0 && index >= linkStart && index < linkStart + address.size();
                ASSERT_EQ(underlined, inLink) << "text index " << index;
            }
        }
    }

    // A double click selects the whole word, across the cuts.
    const QString word(5000, QLatin1Char('w'));
    // A single 5,000-character word, spanning several pieces, between "a " and " b".
    open(QStringLiteral("a ") + word + QStringLiteral(" b"));
    ASSERT_GT(body->document()->blockCount(), 1);
    for (const qsizetype clicked : { qsizetype(100), qsizetype(3000), qsizetype(4990) }) {
        const int at = position(clicked);
        placeCaret(at);
        body->ensureCursorVisible();
        const QRect caret = body->cursorRect();
        // Two pixels right of the caret, inside the clicked character.
        QTest::mouseDClick(body->viewport(), Qt::LeftButton, Qt::NoModifier, caret.center() + QPoint(2, 0));
        const QTextCursor selection = body->textCursor();
        // The word spans text indices 2 to 5002 whichever piece holds the click.
        EXPECT_EQ(textIndex(selection.selectionStart()), 2) << clicked;
        EXPECT_EQ(textIndex(selection.selectionEnd()), 5002) << clicked;
    }
}

// Random edits through the editor against a plain string model of the text:
// typing (surrogate pairs and combining marks among the letters), keys and
// input-method commits carrying line breaks, pastes with breaks of every kind
// and long lines, Return, Backspace and Delete (biased to the cuts between
// pieces and to the breaks), selections replaced, undo and redo. After every
// step the text the note stores is the model's, and undo and redo only ever
// go back and forth between texts the steps made. PINDORY_FUZZ_STEPS and
// PINDORY_FUZZ_SEED set the run (the default is fixed).
TEST_F(NoteBodyEditingTest, RandomEditsMatchAPlainTextModel)
{
    const int steps
        = qEnvironmentVariableIsSet("PINDORY_FUZZ_STEPS") ? qEnvironmentVariableIntValue("PINDORY_FUZZ_STEPS") : 2500;
    const quint32 seed = qEnvironmentVariableIsSet("PINDORY_FUZZ_SEED")
        ? quint32(qEnvironmentVariableIntValue("PINDORY_FUZZ_SEED"))
        : 30;
    QRandomGenerator random(seed);
    // Each kind of break, including CR LF as one; the vertical tab, form feed, NEL and two
    // noncharacters are listed among them, and each must come back exactly as it went in.
    const QStringList breaks = { QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r"),
        QStringLiteral("\u2029"), QStringLiteral("\u2028"), QStringLiteral("\v"), QStringLiteral("\f"),
        QStringLiteral("\u0085"), QStringLiteral("\uFDD0"), QStringLiteral("\uFDD1") };
    // Letters, spaces, a whole word, a surrogate pair, a decomposed and a precomposed é, a digit,
    // and an address fragment, so links appear and vanish as the text changes.
    const QStringList pieces = { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("k"), QStringLiteral(" "),
        QStringLiteral("word "), QStringLiteral("\U0001F44D"), QStringLiteral("e\u0301"), QStringLiteral("\u00E9"),
        QStringLiteral("7"), QStringLiteral("www.x.org/") };
    // Whole pieces are appended until size is reached, so the result may run past size and never
    // splits a pair.
    auto randomText = [&](qsizetype size, bool withBreaks) {
        QString text;
        while (text.size() < size) {
            if (withBreaks && random.bounded(6) == 0) {
                text += breaks[random.bounded(int(breaks.size()))];
            } else {
                text += pieces[random.bounded(int(pieces.size()))];
            }
        }
        return text;
    };
    // A run of c, d or e between 4,097 and 7,096 characters long.
    auto longRun = [&] { return QString(4097 + random.bounded(3000), QLatin1Char(char('c' + random.bounded(3)))); };

    // Every break kind is present from the start, along with a long line of words and a
    // 5,000-character run, so cuts and breaks exist from the first step.
    QString model = QStringLiteral("first\r\nsecond\u2029") + words(6000, 4)
        + QStringLiteral("\nshort\rline\u2028x\vy\fz") + QStringLiteral("\u0085w\uFDD0v\uFDD1u\n")
        + QString(5000, QLatin1Char('A'));
    open(model);
    // Texts the steps have made, oldest first; current indexes the one on screen, and undo and
    // redo must each land on one of them.
    QStringList history { model };
    qsizetype current = 0;
    // counts tallies step kinds for the summary printed at the end; recent keeps the last six
    // steps for failure messages.
    std::map<QString, int> counts;
    QStringList recent;

    // A document position: often where a block starts or ends, never inside a surrogate pair.
    auto randomPosition = [&] {
        const QTextDocument* document = body->document();
        int at = 0;
        if (random.bounded(2) == 0) {
            const QTextBlock block = document->findBlockByNumber(random.bounded(document->blockCount()));
            // Half the time within two of a block's start or end, so cuts and breaks come up
            // often.
            at = random.bounded(2) == 0 ? block.position() : block.position() + block.length() - 1;
            at += random.bounded(5) - 2;
        } else {
            at = random.bounded(document->characterCount());
        }
        // characterCount - 1 is the last position a caret can take.
        at = std::clamp(at, 0, document->characterCount() - 1);
        // A position between a pair's halves moves to before the pair.
        if (document->characterAt(at).isLowSurrogate() && document->characterAt(at - 1).isHighSurrogate()) {
            --at;
        }
        return at;
    };
    // The length of the break between blocks that starts (or ends) at a text index; 0 for none.
    auto breakAround = [&](qsizetype index, bool ending) -> qsizetype {
        // With blocks "one" and "two" joined by CR LF, the break starts at 3 and ends at 5, so
        // asking at 3 for a starting break or at 5 for an ending one both give 2.
        qsizetype at = 0;
        const QTextBlock first = body->document()->firstBlock();
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            if (block != first) {
                const qsizetype length = NoteBodyTextView::breakBefore(block).size();
                if (length > 0 && (ending ? at + length : at) == index) {
                    return length;
                }
                at += length;
            }
            at += block.length() - 1;
        }
        return 0;
    };
    auto breakEndingAt = [&](qsizetype index) { return breakAround(index, true); };
    auto breakStartingAt = [&](qsizetype index) { return breakAround(index, false); };
    auto nextBreak = [&](qsizetype index) {
        // The first break at or after index, or the end of the text: where the caret's line stops.
        for (qsizetype at = index; at < model.size(); ++at) {
            if (breakStartingAt(at) > 0) {
                return at;
            }
        }
        return model.size();
    };

    for (int step = 0; step < steps; ++step) {
        const QString before = model;
        QString what;
        // An edit that puts text in or takes a selection out is a step even
        // when the text comes out the same.
        bool edited = false;
        // Out of 100: 22 typing, 5 break keys, 5 commits, 10 pastes, 6 Returns, 16 Backspaces, 16
        // Deletes, 10 undos and 10 redos.
        const int kind = random.bounded(100);
        // Every edit starts from a caret or a selection.
        const int anchor = randomPosition();
        // One step in three has a selection between two random positions; otherwise the step
        // starts from a caret.
        const int caretAt = random.bounded(3) == 0 ? randomPosition() : anchor;
        QTextCursor cursor = body->textCursor();
        cursor.setPosition(anchor);
        cursor.setPosition(caretAt, QTextCursor::KeepAnchor);
        body->setTextCursor(cursor);
        // The selection's ordered ends, as text indices, for editing the model.
        const qsizetype from = textIndex(std::min(anchor, caretAt));
        const qsizetype to = textIndex(std::max(anchor, caretAt));
        auto replaceSelection = [&](const QString& text) {
            model.replace(from, to - from, text);
            // An empty selection replaced by nothing is no edit.
            edited = edited || !text.isEmpty() || from != to;
        };

        if (kind < 22) {
            what = QStringLiteral("type");
            const QString text = randomText(1 + random.bounded(6), false);
            type(text);
            replaceSelection(text);
        } else if (kind < 27) {
            what = QStringLiteral("key with a break");
            // A paragraph separator or a line separator, sent as a key's text.
            const QString text = random.bounded(2) ? QStringLiteral("\u2029") : QStringLiteral("\u2028");
            typeKeyText(text);
            replaceSelection(text);
        } else if (kind < 32) {
            what = QStringLiteral("input method");
            // Up to seven characters, always followed by one break.
            const QString text = randomText(random.bounded(8), true) + breaks[random.bounded(int(breaks.size()))];
            commit(text);
            replaceSelection(text);
        } else if (kind < 42) {
            what = QStringLiteral("paste");
            QString text = randomText(random.bounded(40), true);
            // One paste in four carries a long run, inserted anywhere except between a pair's
            // halves.
            if (random.bounded(4) == 0) {
                qsizetype at = random.bounded(int(text.size()) + 1);
                // A point just after a high surrogate moves back one, keeping the pair whole.
                at -= at > 0 && text[at - 1].isHighSurrogate() ? 1 : 0;
                text.insert(at, longRun());
            }
            paste(text);
            replaceSelection(text);
        } else if (kind < 48) {
            what = QStringLiteral("return");
            key(Qt::Key_Return);
            replaceSelection(QStringLiteral("\n"));
        } else if (kind < 64) {
            what = QStringLiteral("backspace");
            // The character before the caret, a surrogate pair whole, or the break before it.
            if (from != to) {
                replaceSelection(QString());
            } else if (from > 0) {
                // A break that ends at the caret goes whole, CR LF included.
                qsizetype length = breakEndingAt(from);
                if (length == 0) {
                    // Otherwise one unit, or two for a pair; a combining mark goes by itself,
                    // leaving its letter.
                    length = from >= 2 && model[from - 1].isLowSurrogate() && model[from - 2].isHighSurrogate() ? 2 : 1;
                }
                model.remove(from - length, length);
            }
            // The model was changed from the text as it stood before the key.
            key(Qt::Key_Backspace);
        } else if (kind < 80) {
            what = QStringLiteral("delete");
            // The character after the caret as the whole line shows it (never
            // past the line's end), or the break after it.
            if (from != to) {
                replaceSelection(QString());
            } else if (from < model.size()) {
                qsizetype length = breakStartingAt(from);
                if (length == 0) {
                    // The cluster is measured only up to the line's end, so Delete never reaches
                    // across a break: e followed by U+0301 goes together.
                    const qsizetype lineEnd = nextBreak(from);
                    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, model.mid(from, lineEnd - from));
                    graphemes.toStart();
                    // toNextBoundary gives the end of the first cluster; at least one unit always
                    // goes.
                    length = std::max<qsizetype>(graphemes.toNextBoundary(), 1);
                }
                model.remove(from, length);
            }
            key(Qt::Key_Delete);
        } else if (kind < 90) {
            what = QStringLiteral("undo");
            undo();
            const QString text = body->text();
            if (current == 0) {
                // Before the first edit there is nothing to undo, so the text must still be the
                // first one.
                ASSERT_TRUE(sameText(text, history[0])) << "step " << step << ": undo before the first edit";
            } else {
                qsizetype back = current - 1;
                // The search runs back from current - 1, so undo may pass over texts, but it must
                // land on one the history holds.
                while (back >= 0 && history[back] != text) {
                    --back;
                }
                ASSERT_GE(back, 0) << "step " << step << ": undo gave a text no step made; against the last "
                                   << ::testing::PrintToString(sameText(text, history[current]).message())
                                   << " and the one before " << sameText(text, history[current - 1]).message()
                                   << "; steps before: " << recent.join(QStringLiteral(", ")).toStdString();
                current = back;
            }
            // The model follows whatever undo produced.
            model = text;
        } else {
            what = QStringLiteral("redo");
            redo();
            const QString text = body->text();
            if (current == history.size() - 1) {
                // After the newest text there is nothing to redo.
                ASSERT_TRUE(sameText(text, history[current])) << "step " << step << ": redo after the last edit";
            } else {
                qsizetype forward = current + 1;
                // Redo may likewise pass over texts, but must land on a later one the history
                // holds.
                while (forward < history.size() && history[forward] != text) {
                    ++forward;
                }
                ASSERT_LT(forward, history.size()) << "step " << step << ": redo gave a text no step made";
                current = forward;
            }
            // The model follows whatever redo produced.
            model = text;
        }
        ++counts[what];
        recent.append(QStringLiteral("%1 %2..%3").arg(what).arg(from).arg(to));
        if (recent.size() > 6) {
            recent.removeFirst();
        }
        ASSERT_TRUE(sameText(body->text(), model))
            << "step " << step << ": " << what.toStdString() << " at " << from << ".." << to << " of " << before.size();
        // The outer view's text must match as well as the editor's.
        ASSERT_TRUE(sameText(view->text(), model)) << "step " << step;
        // No step may leave half of a surrogate pair.
        ASSERT_FALSE(hasLoneSurrogate(model)) << "step " << step << ": " << what.toStdString();
        const bool undoing = what == QLatin1String("undo") || what == QLatin1String("redo");
        // A new text from an edit drops any redo branch past current and becomes the newest.
        if (!undoing && (edited || model != before)) {
            history.resize(current + 1);
            history.append(model);
            current = history.size() - 1;
        }
        // Keep the text within reach of quick steps.
        if (model.size() > 40000) {
            // Cut to 20,000 units, or 19,999 if that would split a pair, then reopened; the
            // history restarts from the reopened text.
            model.truncate(model[19999].isHighSurrogate() ? 19999 : 20000);
            open(model);
            history = { model };
            current = 0;
        }
    }
    // Every step undone gives the text opened (or kept); redone, the last text.
    const QString last = model;
    // current undos reach the first text and as many redos return to the last.
    for (qsizetype back = current; back > 0; --back) {
        undo();
    }
    EXPECT_TRUE(sameText(body->text(), history[0]));
    for (qsizetype forward = 0; forward < current; ++forward) {
        redo();
    }
    EXPECT_TRUE(sameText(body->text(), last));
    // A summary of how many steps of each kind ran, printed to standard output.
    for (const auto& [what, count] : counts) {
        std::printf("%s: %d\n", qPrintable(what), count);
    }
}

} // namespace
} // namespace pindory
