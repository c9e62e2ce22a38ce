/*
 * Drives the note body editor through a real, shown window, with QTest key and mouse input going
 * to the inner body view. The fixture puts a title field and a NoteTextView in a paper-coloured
 * window. Every textEdited signal appends the view's text to `reported` and writes that text
 * straight back through setText, so each test checks two things: the visible text, and what was
 * reported after each edit. The fixture is also the body's caps-lock probe, so a test sets
 * `capsLock` to try clicks as if the key were on. The cases cover checklist prefixes, box clicks,
 * link detection and opening through a fake workspace, undo history, line breaks, long lines split
 * into pieces, focus requests and pixel checks on screenshots.
 */
#include "NoteTextView.h"
#include "FakeWorkspace.h"
#include "NoteBodyFont.h"
#include "NoteBodyTextView.h"
#include "NoteColor.h"
#include "Screenshots.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <QScrollBar>
#include <cstdio>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace pindory {
namespace {

// A paper-coloured window holding a title field and the editor, as a note shows it.
class PaperWindow : public QWidget {
public:
    // Fill painted behind everything in the window. The pixel checks compare sampled colours
    // against this yellow fill wherever nothing else is drawn.
    QColor paper = NoteColors::fill(NoteColor::yellow);
    // Counts context-menu events that reach the window. RightClicksGoToTheSurroundingWidgets sends
    // one event to the editor viewport and expects the count to become one, so the editor must
    // pass it up rather than consume it.
    int contextMenus = 0;

protected:
    // Painting the whole rect gives every uncovered pixel the note colour, which the screenshot
    // checks rely on.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), paper);
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // Accepting the event keeps it from travelling further up the parent chain once it is
        // counted.
        ++contextMenus;
        event->accept();
    }
};

// The fixture implements CapsLockProbe itself. setCapsLockProbe(this) in SetUp makes the body ask
// capsLockOn, which returns the test-controlled flag instead of the real keyboard state.
class NoteTextViewTest : public ::testing::Test, public NoteBodyTextView::CapsLockProbe {
protected:
    bool capsLockOn() const override { return capsLock; }

    // The layout margins put the editor at an offset inside the window. Screenshot checks
    // therefore map viewport points with mapTo before sampling the window image.
    void SetUp() override
    {
        window.resize(300, 260);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(12, 8, 10, 4);
        title = new QLineEdit(&window);
        layout->addWidget(title);
        // Title and view are children of window, so Qt parent ownership deletes them with it. The
        // raw pointers held here never own anything.
        view = new NoteTextView(workspace, &window);
        layout->addWidget(view);
        // body is the inner view that receives key and mouse events and exposes text, markerRect
        // and the QTextDocument.
        body = view->textView();
        body->setCapsLockProbe(this);

        // Only ink and font are set. The text stays at its default, so each test supplies its own
        // text through start.
        NoteTextView::Inputs inputs;
        inputs.ink = NoteColors::ink(NoteColor::yellow);
        inputs.font = NoteBodyFont::make(QStringLiteral("system"), 14);
        view->setInputs(inputs);
        // Same-thread connection, so the slot runs inside the edit that emitted the signal.
        // Writing the identical text back must leave the undo history alone:
        // DecorationsAddNoUndoSteps counts undo steps after many such round trips.
        QObject::connect(view, &NoteTextView::textEdited, view, [this] {
            const QString text = view->text();
            reported.append(text);
            view->setText(text);
        });
        // Waiting for exposure ensures layout, cursor rects and painting are real before any test
        // measures positions or grabs pixels.
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Puts text in from outside, then the caret at a position.
    void start(const QString& text, int caret)
    {
        // The text is set first and the caret placed after it. reported is cleared last, so it
        // holds only edits made by the test body itself.
        view->setText(text);
        placeCaret(caret);
        reported.clear();
    }

    // Moves the body's caret with a fresh cursor position and no anchor, so any selection is
    // dropped.
    void placeCaret(int position)
    {
        QTextCursor cursor = body->textCursor();
        cursor.setPosition(position);
        body->setTextCursor(cursor);
    }

    int caret() const { return body->textCursor().position(); }

    // The middle of the character at a position, in viewport coordinates.
    QPoint characterCentre(int position) const
    {
        // Averages the caret rects before and after the character, which gives its horizontal
        // middle. The y comes from the left rect only, which assumes both positions lie on the
        // same visual line.
        QTextCursor cursor = body->textCursor();
        cursor.setPosition(position);
        const QRect left = body->cursorRect(cursor);
        cursor.setPosition(position + 1);
        const QRect right = body->cursorRect(cursor);
        return QPoint((left.center().x() + right.center().x()) / 2, left.center().y());
    }

    // Re-parses the body's current text on every call, so indexes follow edits. An index past the
    // last item is out of range for QList::at.
    ChecklistSyntax::Match itemAt(int index) const { return ChecklistSyntax::matches(body->text()).at(index); }

    void click(QPointF point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(body->viewport(), Qt::LeftButton, modifiers, point.toPoint());
    }

    // The checklist item that starts a block, in document positions.
    static ChecklistSyntax::Match itemOf(const QTextBlock& block)
    {
        // Builds a match from the block's position and the fixed prefix length without reading the
        // block's text. The checked flag is always false, so callers may only use its range.
        return ChecklistSyntax::Match { ChecklistSyntax::Range { block.position(), ChecklistSyntax::prefixLength },
            false };
    }

    // True when the block's display formats underline the range and hide the
    // bracketed marker of its checklist prefix.
    static bool decorated(const QTextBlock& block, int linkStart, int linkLength)
    {
        // Both flags accumulate over every additional format of the block layout. Ranges are
        // block-relative: underline needs an exact start and length match, and the marker counts
        // as hidden when a range starting at markerOffset has a fully transparent foreground.
        bool underlined = false;
        bool markerHidden = false;
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            underlined = underlined
                || (range.format.fontUnderline() && range.start == linkStart && range.length == linkLength);
            markerHidden = markerHidden
                || (range.start == ChecklistSyntax::markerOffset && range.format.foreground().color().alpha() == 0);
        }
        return underlined && markerHidden;
    }

    // True when the box of the item is drawn in ink on the editor.
    bool boxDrawn(const ChecklistSyntax::Match& item) const
    {
        // Samples three pixels 5 to 7 units left of the marker centre on its midline, scaled to
        // device pixels. With a 12-wide box centred on the marker, those points straddle its left
        // edge at -6. A single opaque dark pixel counts as drawn.
        const QImage image = body->viewport()->grab().toImage();
        const QRectF marker = body->markerRect(item);
        const qreal dpr = image.devicePixelRatio();
        int ink = 0;
        for (int dx = -7; dx <= -5; ++dx) {
            const QColor pixel
                = image.pixelColor(QPoint(int((marker.center().x() + dx) * dpr), int(marker.center().y() * dpr)));
            ink += pixel.alpha() > 128 && pixel.lightness() < 128;
        }
        return ink > 0;
    }

    // workspace is declared before window, so it is destroyed after the window and the views that
    // were built with it.
    FakeWorkspace workspace;
    PaperWindow window;
    QLineEdit* title = nullptr;
    NoteTextView* view = nullptr;
    NoteBodyTextView* body = nullptr;
    bool capsLock = false;
    QStringList reported;
};

// On an empty or whitespace-only line, typing "[" then "]" replaces the whole line with the prefix
// and puts the caret after it. In the "   " case the three spaces vanish and the caret lands at 6.
// Where the line has other text, as in "a" or "x ", the brackets stay plain characters.
TEST_F(NoteTextViewTest, TypingBracketsOnABlankLineMakesAChecklistItem)
{
    struct Case {
        QString text;
        int caret;
        QString expected;
        int expectedCaret;
    };
    const Case cases[] = {
        { QString(), 0, QStringLiteral("- [ ] "), 6 },
        { QStringLiteral("   "), 2, QStringLiteral("- [ ] "), 6 },
        { QStringLiteral("first\n"), 6, QStringLiteral("first\n- [ ] "), 12 },
        { QStringLiteral("\nlast"), 0, QStringLiteral("- [ ] \nlast"), 6 },
        { QStringLiteral("a"), 1, QStringLiteral("a[]"), 3 },
        { QStringLiteral("x "), 0, QStringLiteral("[]x "), 2 },
    };
    // start resets reported for every case, so reported.last() belongs to this case. The cases
    // also confirm that inputs().text follows the edit.
    for (const Case& c : cases) {
        start(c.text, c.caret);
        QTest::keyClick(body, '[');
        QTest::keyClick(body, ']');
        EXPECT_EQ(body->text(), c.expected) << c.text.toStdString();
        EXPECT_EQ(caret(), c.expectedCaret) << c.text.toStdString();
        EXPECT_EQ(reported.last(), c.expected);
        EXPECT_EQ(view->inputs().text, c.expected);
    }
}

// Return after an item continues the list with an unchecked prefix, even after a checked item, so
// the caret lands at the size of the first line plus 7. On an empty item, or one holding only
// spaces, Return removes the prefix instead. A prefix with a leading space or without its trailing
// space counts as plain text.
TEST_F(NoteTextViewTest, ReturnContinuesOrEndsAChecklist)
{
    struct Case {
        const char* name;
        QString text;
        int caret;
        QString expected;
        int expectedCaret;
    };
    // For the middle split at 9, "- [ ] buy" keeps its line and " milk" moves under a new prefix.
    // The expected caret, 21, is the end of that new line, just before "\nnext".
    const QString milk = QStringLiteral("- [x] buy milk");
    const Case cases[] = {
        { "after a checked item", milk, int(milk.size()), milk + QStringLiteral("\n- [ ] "), int(milk.size()) + 7 },
        { "empty item", QStringLiteral("a\n- [ ] "), 8, QStringLiteral("a\n"), 2 },
        { "item of spaces", QStringLiteral("- [ ]    \nb"), 3, QStringLiteral("\nb"), 0 },
        { "middle of an item", QStringLiteral("- [ ] buy milk\nnext"), 9,
            QStringLiteral("- [ ] buy\n- [ ]  milk\nnext"), 21 },
        { "prefix after a space", QStringLiteral(" - [ ] item"), 11, QStringLiteral(" - [ ] item\n"), 12 },
        { "prefix without its space", QStringLiteral("- [ ]"), 5, QStringLiteral("- [ ]\n"), 6 },
        { "plain line", QStringLiteral("hello"), 5, QStringLiteral("hello\n"), 6 },
    };
    for (const Case& c : cases) {
        start(c.text, c.caret);
        QTest::keyClick(body, Qt::Key_Return);
        EXPECT_EQ(body->text(), c.expected) << c.name;
        EXPECT_EQ(caret(), c.expectedCaret) << c.name;
        // QList::value returns an empty string when nothing was reported, so a missing report
        // fails the comparison instead of indexing out of range.
        EXPECT_EQ(reported.value(reported.size() - 1), c.expected) << c.name;
    }
}

TEST_F(NoteTextViewTest, ShiftReturnStartsAnOrdinaryLine)
{
    // With Shift held, Return only inserts a line break, here between "a" and "b".
    start(QStringLiteral("ab"), 1);
    QTest::keyClick(body, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(body->text(), QStringLiteral("a\nb"));
}

// The caret starts at 14, inside the second line, so every toggle can be checked for leaving it
// alone.
TEST_F(NoteTextViewTest, ClickingABoxTogglesItAndUndoRestoresIt)
{
    start(QStringLiteral("- [ ] one\n- [x] two"), 14);
    const QRectF marker = body->markerRect(itemAt(0));
    ASSERT_FALSE(marker.isEmpty());

    struct Case {
        const char* name;
        QPointF point;
    };
    // Hits up to 2.4 units beside and 1.4 units above or below the marker rect still toggle. The
    // clicks in ClicksBesideABoxOrWithAModifierOnlyMoveTheCaret show that 4 units left does not.
    const Case hits[] = {
        { "centre", marker.center() },
        { "3 points left", QPointF(marker.left() - 2.4, marker.center().y()) },
        { "3 points right", QPointF(marker.right() + 2.4, marker.center().y()) },
        { "2 points above", QPointF(marker.center().x(), marker.top() - 1.4) },
        { "2 points below", QPointF(marker.center().x(), marker.bottom() + 1.4) },
    };
    bool checked = false;
    // Each click flips the expected state. Five clicks leave the first box checked, which the
    // ASSERT_TRUE below confirms before undo is tried.
    for (const Case& hit : hits) {
        click(hit.point);
        checked = !checked;
        EXPECT_EQ(body->text().left(6), checked ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] ")) << hit.name;
        EXPECT_EQ(caret(), 14) << hit.name << ": the caret stays";
    }
    ASSERT_TRUE(checked);

    // A single Ctrl+Z undoes only the last toggle. With an odd number of toggles, that happens to
    // bring back the starting text, and the undo is reported like any edit.
    QTest::keyClick(body, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(body->text(), QStringLiteral("- [ ] one\n- [x] two"));
    EXPECT_EQ(reported.last(), QStringLiteral("- [ ] one\n- [x] two"));

    // The second item is checked: a click unchecks it.
    click(body->markerRect(itemAt(1)).center());
    EXPECT_EQ(body->text(), QStringLiteral("- [ ] one\n- [ ] two"));
}

TEST_F(NoteTextViewTest, TickingABoxMovesNoTextAndTheBoxKeepsItsGapAtEverySize)
{
    // Where the caret stands before a position: the left edge of that character.
    auto x = [this](int position) {
        QTextCursor cursor = body->textCursor();
        cursor.setPosition(position);
        return body->cursorRect(cursor).left();
    };
    std::optional<double> gapAfterBox;
    std::optional<double> gapBeforeBox;
    // The reference gaps come from the first size. The later sizes must stay within 1.01 of them,
    // which allows for caret positions being whole numbers.
    for (const double size : { 10.0, 12.0, 14.0, 18.0, 24.0 }) {
        SCOPED_TRACE(size);
        view->setBodyFont(NoteBodyFont::make(QStringLiteral("system"), size));
        // Two lines, the same word after an unticked and after a ticked box.
        start(QStringLiteral("- [ ] coffee\n- [x] coffee"), 0);
        // "- [ ] coffee\n" is 13 characters, so 6 and 13 + 6 are the first letter of the same word
        // on each line.
        const int wordUnticked = x(6);
        const int wordTicked = x(13 + 6);
        EXPECT_EQ(wordUnticked, wordTicked) << "both words start at the same place";
        // Samples the space after the hyphen, the word's start, its middle and its end. Ticking
        // must leave all four where they were.
        const QList<int> before = { x(1), x(6), x(9), x(12) };

        click(body->markerRect(itemAt(0)).center());
        ASSERT_EQ(body->text(), QStringLiteral("- [x] coffee\n- [x] coffee"));
        EXPECT_EQ((QList<int> { x(1), x(6), x(9), x(12) }), before) << "ticking moved the text";
        click(body->markerRect(itemAt(1)).center());
        ASSERT_EQ(body->text(), QStringLiteral("- [x] coffee\n- [ ] coffee"));
        EXPECT_EQ(x(13 + 6), wordTicked) << "unticking moved the text";

        // The box (12 wide, centred on the hidden marker) stands clear of the
        // hyphen and of its word by the same distance at every size.
        const QRectF marker = body->markerRect(itemAt(1));
        // after is the word's left edge minus the box's right edge, centre + 6. beforeBox is the
        // box's left edge, centre - 6, minus the left edge of the space after the hyphen, which is
        // where the hyphen ends.
        const double after = x(13 + 6) - (marker.center().x() + 6);
        const double beforeBox = (marker.center().x() - 6) - x(13 + 1);
        EXPECT_GE(after, 4) << "the box touches its word";
        EXPECT_GE(beforeBox, 3);
        if (!gapAfterBox) {
            gapAfterBox = after;
            gapBeforeBox = beforeBox;
        }
        EXPECT_NEAR(after, *gapAfterBox, 1.01);
        EXPECT_NEAR(beforeBox, *gapBeforeBox, 1.01);

        // Screenshots are taken only at two sizes to keep the run short, and they show the check
        // result a person would see.
        if (size == 14.0 || size == 24.0) {
            // What a person sees: the ticked box holds ink, the unticked one is
            // empty paper, and paper separates each box from its word.
            const QString path
                = test::saveScreenshot(&window, QStringLiteral("note-checklist-boxes-%1").arg(int(size)));
            const QImage image(path);
            ASSERT_FALSE(image.isNull());
            const qreal dpr = image.devicePixelRatio();
            const QColor paper = NoteColors::fill(NoteColor::yellow);
            auto pixel = [&](QPointF viewportPoint) {
                // Maps a viewport point into the window and scales it by the saved image's pixel
                // ratio, because the image is stored in device pixels.
                const QPoint p = body->viewport()->mapTo(&window, viewportPoint.toPoint());
                return image.pixelColor(QPoint(int(p.x() * dpr), int(p.y() * dpr)));
            };
            // Counts pixels in a 7 by 7 square around the box centre whose lightness is more than
            // 60 below the paper.
            auto inkInside = [&](const QRectF& box) {
                int dark = 0;
                for (qreal dx = -3; dx <= 3; dx += 1) {
                    for (qreal dy = -3; dy <= 3; dy += 1) {
                        dark += pixel(box.center() + QPointF(dx, dy)).lightness() < paper.lightness() - 60;
                    }
                }
                return dark;
            };
            const QRectF ticked = body->markerRect(itemAt(0));
            const QRectF unticked = body->markerRect(itemAt(1));
            EXPECT_GT(inkInside(ticked), 3) << "the tick shows";
            EXPECT_EQ(inkInside(unticked), 0) << "the unticked box is empty";
            const qreal y = unticked.center().y();
            // A pixel counts as paper when its lightness is within 8 of the fill. The two samples
            // sit 3 units beyond each edge of the 12-wide box.
            auto isPaper = [&](QPointF point) { return std::abs(pixel(point).lightness() - paper.lightness()) < 8; };
            EXPECT_TRUE(isPaper(QPointF(unticked.center().x() + 6 + 3, y))) << "paper right of the box";
            EXPECT_TRUE(isPaper(QPointF(unticked.center().x() - 6 - 3, y))) << "paper left of the box";
        }
    }
}

// None of these clicks may toggle or report anything: caps lock on, any single modifier, or a
// point 4 units left of the marker. The prefix stays as typed.
TEST_F(NoteTextViewTest, ClicksBesideABoxOrWithAModifierOnlyMoveTheCaret)
{
    const QString text = QStringLiteral("- [ ] one");
    struct Case {
        const char* name;
        bool capsLock;
        Qt::KeyboardModifiers modifiers;
        qreal dx;
    };
    const Case cases[] = {
        { "caps lock", true, Qt::NoModifier, 0 },
        { "shift", false, Qt::ShiftModifier, 0 },
        { "ctrl", false, Qt::ControlModifier, 0 },
        { "alt", false, Qt::AltModifier, 0 },
        { "meta", false, Qt::MetaModifier, 0 },
        { "keypad", false, Qt::KeypadModifier, 0 },
        { "4 points left", false, Qt::NoModifier, -4 },
    };
    for (const Case& c : cases) {
        start(text, 9);
        capsLock = c.capsLock;
        const QRectF marker = body->markerRect(itemAt(0));
        // A negative dx measures from the marker's left edge, while the modifier cases click the
        // centre.
        const QPointF point = c.dx < 0 ? QPointF(marker.left() + c.dx, marker.center().y()) : marker.center();
        click(point, c.modifiers);
        EXPECT_EQ(body->text(), text) << c.name;
        // A Shift click from caret 9 extends a selection, so the caret-position check is skipped
        // for it.
        if (!(c.modifiers & Qt::ShiftModifier)) {
            EXPECT_LT(caret(), 6) << c.name << ": the caret moves into the prefix";
        }
        EXPECT_TRUE(reported.isEmpty()) << c.name;
    }
    capsLock = false;
}

TEST(NoteBodyTextViewLinksTest, FindsAddressesAndWhatTheyOpen)
{
    struct Case {
        QString text;
        QString linked;
        QUrl url;
    };
    const Case cases[] = {
        { QStringLiteral("see (www.example.com)."), QStringLiteral("www.example.com"),
            QUrl(QStringLiteral("https://www.example.com")) },
        { QStringLiteral("see www.example.com)."), QStringLiteral("www.example.com"),
            QUrl(QStringLiteral("https://www.example.com")) },
        { QStringLiteral("HTTPS://Example.org/Path"), QStringLiteral("HTTPS://Example.org/Path"),
            QUrl(QStringLiteral("HTTPS://Example.org/Path")) },
        { QStringLiteral("http://a.b/c?d=1, then"), QStringLiteral("http://a.b/c?d=1"),
            QUrl(QStringLiteral("http://a.b/c?d=1")) },
        { QStringLiteral("www.,"), QStringLiteral("www"), QUrl(QStringLiteral("https://www")) },
        { QStringLiteral("[https://x.io/a]!?"), QStringLiteral("https://x.io/a"),
            QUrl(QStringLiteral("https://x.io/a")) },
        { QStringLiteral("<https://x.io>"), QStringLiteral("https://x.io"), QUrl(QStringLiteral("https://x.io")) },
        { QStringLiteral("Www.Example.com"), QStringLiteral("Www.Example.com"),
            QUrl(QStringLiteral("https://Www.Example.com")) },
    };
    for (const Case& c : cases) {
        const QList<NoteBodyTextView::Link> links = NoteBodyTextView::links(c.text);
        ASSERT_EQ(links.size(), 1) << c.text.toStdString();
        EXPECT_EQ(c.text.mid(links[0].range.start, links[0].range.length), c.linked) << c.text.toStdString();
        EXPECT_EQ(links[0].url, c.url) << c.text.toStdString();
        EXPECT_EQ(links[0].url.scheme(), c.url.scheme());
    }
    // No "https://" is put in front of an address that has a scheme, whatever its case.
    EXPECT_EQ(NoteBodyTextView::links(QStringLiteral("HTTP://A.B"))[0].url.toString(), QStringLiteral("http://a.b"));

    // None of these yield a link: a scheme glued to a preceding letter, a scheme other than http
    // or https, "www" with nothing after it, "www" followed by letters instead of a dot, a single
    // slash after the scheme, or an empty string.
    for (const QString& text : { QStringLiteral("xhttp://a.b"), QStringLiteral("ftp://a.b"), QStringLiteral("www"),
             QStringLiteral("wwwx.com"), QStringLiteral("http:/a.b"), QString() }) {
        EXPECT_TRUE(NoteBodyTextView::links(text).isEmpty()) << text.toStdString();
    }

    // Ranges are positions in the whole text. The second link starts at 23, counted across the
    // newline and the checklist prefix, and its length of 11 leaves out the final period.
    const QList<NoteBodyTextView::Link> two
        = NoteBodyTextView::links(QStringLiteral("a http://one.org\n- [ ] www.two.org."));
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0].range, (ChecklistSyntax::Range { 2, 14 }));
    EXPECT_EQ(two[1].range, (ChecklistSyntax::Range { 23, 11 }));
}

TEST(NoteBodyTextViewLinksTest, OpensLinkValues)
{
    FakeWorkspace workspace;
    // openLink takes values of several kinds. A URL is opened as is, a "www" string gets https,
    // and an http string is kept. The string with a space and the integer open nothing, and
    // openedUrls records the opens in call order.
    NoteBodyTextView::openLink(QUrl(QStringLiteral("https://a.org")), workspace);
    NoteBodyTextView::openLink(QStringLiteral("www.b.org"), workspace);
    NoteBodyTextView::openLink(QStringLiteral("http://c.org"), workspace);
    NoteBodyTextView::openLink(QStringLiteral("www.bad host"), workspace);
    NoteBodyTextView::openLink(42, workspace);
    EXPECT_EQ(workspace.openedUrls,
        (QList<QUrl> { QUrl(QStringLiteral("https://a.org")), QUrl(QStringLiteral("https://www.b.org")),
            QUrl(QStringLiteral("http://c.org")) }));
}

TEST_F(NoteTextViewTest, APlainClickOpensALinkAndAModifiedClickPlacesTheCaret)
{
    // Character 8 lies inside the link and character 20 inside "now". The pointer shape shows
    // which one the mouse is over.
    start(QStringLiteral("go www.example.com now"), 0);
    QTest::mouseMove(body->viewport(), characterCentre(8));
    EXPECT_EQ(body->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(body->viewport(), characterCentre(20));
    EXPECT_EQ(body->viewport()->cursor().shape(), Qt::IBeamCursor);

    // A plain click opens the https form of the address and leaves the text unchanged.
    click(characterCentre(8));
    EXPECT_EQ(workspace.openedUrls, QList<QUrl> { QUrl(QStringLiteral("https://www.example.com")) });
    EXPECT_EQ(body->text(), QStringLiteral("go www.example.com now"));

    workspace.openedUrls.clear();
    // With any modifier held, the click only places the caret, on either side of character 8, and
    // makes no selection even with Shift.
    for (Qt::KeyboardModifier modifier :
        { Qt::ControlModifier, Qt::ShiftModifier, Qt::AltModifier, Qt::MetaModifier }) {
        placeCaret(0);
        click(characterCentre(8), modifier);
        EXPECT_TRUE(workspace.openedUrls.isEmpty()) << int(modifier);
        EXPECT_TRUE(caret() == 8 || caret() == 9) << int(modifier) << " caret " << caret();
        EXPECT_FALSE(body->textCursor().hasSelection());
    }

    // A click on ordinary text opens nothing.
    click(characterCentre(20));
    EXPECT_TRUE(workspace.openedUrls.isEmpty());
}

TEST_F(NoteTextViewTest, DecorationsAddNoUndoSteps)
{
    // The same keys on a plain editor give the undo history to expect.
    QPlainTextEdit plain;
    // Types a checked item with a link, then inserts "z" inside the link, deletes the last two
    // characters, and adds a second link with an "x" typed just before its last character.
    auto type = [](QWidget* target) {
        QTest::keyClicks(target, QStringLiteral("- [x] done www.a.com"));
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(target, Qt::Key_Left);
        }
        QTest::keyClicks(target, QStringLiteral("z"));
        QTest::keyClick(target, Qt::Key_End);
        QTest::keyClick(target, Qt::Key_Backspace);
        QTest::keyClick(target, Qt::Key_Backspace);
        QTest::keyClicks(target, QStringLiteral(" http://b.org"));
        QTest::keyClick(target, Qt::Key_Left);
        QTest::keyClicks(target, QStringLiteral("x"));
    };
    start(QString(), 0);
    type(body);
    type(&plain);
    EXPECT_EQ(body->text(), plain.toPlainText());
    // A new look is no edit either.
    view->setInk(NoteColors::ink(NoteColor::blue));
    view->setBodyFont(NoteBodyFont::make(QStringLiteral("system-serif"), 18));

    // A toggle is exactly one more step.
    ASSERT_EQ(ChecklistSyntax::matches(body->text()).size(), 1);
    click(body->markerRect(itemAt(0)).center());
    EXPECT_TRUE(body->text().startsWith(QStringLiteral("- [ ] ")));

    auto undoAll = [](QTextDocument* document) {
        int steps = 0;
        // The cap of 100 stops the loop if undo never became unavailable. The result counts every
        // step back to the empty document.
        while (document->isUndoAvailable() && steps < 100) {
            document->undo();
            ++steps;
        }
        return steps;
    };
    // One more step than the plain editor: the toggle is the only extra one. Undoing it is
    // reported too, which leaves reported.last() empty.
    EXPECT_EQ(undoAll(body->document()), undoAll(plain.document()) + 1);
    EXPECT_EQ(body->text(), QString());
    EXPECT_EQ(reported.last(), QString());
}

TEST_F(NoteTextViewTest, TextFromOutsideKeepsTheCaretWithinTheText)
{
    // With the caret at 6, shorter outside text clamps it to the new end, 2. A caret at 1 survives
    // longer text.
    start(QStringLiteral("abcdef"), 6);
    view->setText(QStringLiteral("ab"));
    EXPECT_EQ(body->text(), QStringLiteral("ab"));
    EXPECT_EQ(caret(), 2);

    placeCaret(1);
    view->setText(QStringLiteral("xyz\n- [ ] item"));
    EXPECT_EQ(caret(), 1);
    // Outside text is neither reported nor undoable.
    EXPECT_TRUE(reported.isEmpty()) << "a text from outside is not an edit";
    EXPECT_FALSE(body->document()->isUndoAvailable());

    // Characters that a plain-text conversion would change come back exactly.
    const QString special = QStringLiteral("a\u00A0b\tc");
    view->setText(special);
    EXPECT_EQ(body->text(), special);
}

// Typing at the end of a long checklist redecorates the edited line, and the
// lines far from the edit keep their decorations and boxes.
TEST_F(NoteTextViewTest, TypingIntoTenThousandChecklistLinesKeepsEveryLineDecorated)
{
    QString text;
    for (int line = 0; line < 10000; ++line) {
        text += QStringLiteral("- [ ] item %1 www.site%1.org\n").arg(line);
    }
    // Dropping the final newline makes text.size() the end of the last item, so typing extends
    // that item.
    text.chop(1);
    start(text, int(text.size()));
    // Scrolling to the end lays out the edited line on screen before keys arrive.
    body->ensureCursorVisible();
    QTest::keyClicks(body, QStringLiteral(" see www.new.org"));
    const QString expected = text + QStringLiteral(" see www.new.org");
    EXPECT_EQ(reported.last(), expected);
    EXPECT_EQ(body->text(), expected);

    const QTextBlock edited = body->document()->lastBlock();
    // indexOf on the block's own text gives a block-relative start, the same basis as layout
    // format ranges.
    const int newLink = int(edited.text().indexOf(QStringLiteral("www.new.org")));
    EXPECT_TRUE(decorated(edited, newLink, 11)) << "the edited line";
    const QTextBlock far = body->document()->findBlockByNumber(10);
    EXPECT_TRUE(decorated(far, 14, 14)) << "a far-away line";

    EXPECT_TRUE(boxDrawn(itemOf(edited)));
    click(body->markerRect(itemOf(edited)).center());
    EXPECT_TRUE(body->document()->lastBlock().text().startsWith(QStringLiteral("- [x] ")));
    placeCaret(far.position());
    body->ensureCursorVisible();
    EXPECT_TRUE(boxDrawn(itemOf(far)));
    click(body->markerRect(itemOf(far)).center());
    EXPECT_TRUE(body->document()->findBlockByNumber(10).text().startsWith(QStringLiteral("- [x] ")));
    // Both clicks must have been reported: the last report holds two checked prefixes.
    EXPECT_EQ(reported.last().count(QStringLiteral("- [x] ")), 2);
}

// Line breaks other than "\n" are kept as they were wherever the user does not
// edit them: through typing, a new line, undo, copying and pasting.
TEST_F(NoteTextViewTest, EveryLineBreakSurvivesEditsElsewhere)
{
    // The stored text mixes six different line breaks. Each one is expected to become its own
    // block, so block 2 is "three" and block 4 is "five".
    const QString stored = QStringLiteral("one\u2029two\r\nthree\uFDD0four\rfive\uFDD1six\nseven");
    start(stored, 0);
    EXPECT_EQ(body->text(), stored);

    // At the end of "seven", in the middle of "three", then undone.
    placeCaret(body->document()->characterCount() - 1);
    QTest::keyClicks(body, QStringLiteral("!"));
    EXPECT_EQ(reported.last(), stored + QStringLiteral("!"));
    // Position 3 inside "three" splits it as "thr" and "ee". Return there adds a plain "\n" while
    // every other break stays as stored.
    placeCaret(body->document()->findBlockByNumber(2).position() + 3);
    QTest::keyClick(body, Qt::Key_Return);
    QString split = stored + QStringLiteral("!");
    split.replace(QStringLiteral("three"), QStringLiteral("thr\nee"));
    EXPECT_EQ(reported.last(), split);
    QTest::keyClick(body, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(body->text(), stored + QStringLiteral("!"));

    // A break the user deletes is gone; undo brings back the same break.
    placeCaret(body->document()->findBlockByNumber(4).position());
    QTest::keyClick(body, Qt::Key_Backspace);
    QString joined = stored + QStringLiteral("!");
    joined.replace(QStringLiteral("four\rfive"), QStringLiteral("fourfive"));
    EXPECT_EQ(body->text(), joined);
    QTest::keyClick(body, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(body->text(), stored + QStringLiteral("!"));

    // Copied and pasted whole, into an empty editor.
    body->selectAll();
    body->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), stored + QStringLiteral("!"));
    start(QString(), 0);
    body->paste();
    EXPECT_EQ(reported.last(), stored + QStringLiteral("!"));
}

// A line of a million characters without a break opportunity opens and takes
// a keystroke at once (the goal, a second and a frame, is measured by
// bench/editor_bench; the bound here only catches a return of the seconds it
// took). It is wrapped anywhere, held in pieces, and its text is exact.
TEST_F(NoteTextViewTest, AnUnbrokenLineOfAMillionCharactersOpensAndTypesAtOnce)
{
    // A repeating a to z pattern with no spaces gives the layout no break opportunity anywhere in
    // the million characters.
    QString line(1'000'000, Qt::Uninitialized);
    for (qsizetype i = 0; i < line.size(); ++i) {
        line[i] = QLatin1Char(char('a' + i % 26));
    }
    // The timed span covers setting the text, painting, moving the caret, one keystroke and a
    // repaint, all within the 10-second bound.
    QElapsedTimer timer;
    timer.start();
    start(line, 0);
    window.grab();
    placeCaret(body->document()->characterCount() - 1);
    QTest::keyClick(body, 'z');
    window.grab();
    EXPECT_LT(timer.elapsed(), 10000) << "open and type";

    // The report holds the whole line plus "z", with no trace of the pieces.
    EXPECT_EQ(reported.last(), line + QStringLiteral("z"));
    int longest = 0;
    for (QTextBlock block = body->document()->firstBlock(); block.isValid(); block = block.next()) {
        // block.length() counts the block separator, so minus one is the piece's character count.
        // No piece may exceed longLineLength.
        longest = std::max(longest, block.length() - 1);
    }
    EXPECT_LE(longest, NoteBodyTextView::longLineLength);
    const QTextLayout* first = body->document()->firstBlock().layout();
    ASSERT_GT(first->lineCount(), 1);
    // A first layout line nearly as wide as the viewport shows the text wraps mid-word rather than
    // at word ends.
    EXPECT_GT(first->lineAt(0).naturalTextWidth(), body->viewport()->width() - 30) << "wrapped anywhere";
}

// Where one piece of a long line ends and the next begins, the caret, the
// deletions and a copy act on the text as if the line were whole.
TEST_F(NoteTextViewTest, ThePiecesOfALongLineEditAsOneLine)
{
    QString line(5000, Qt::Uninitialized);
    for (qsizetype i = 0; i < line.size(); ++i) {
        line[i] = QLatin1Char(char('a' + i % 26));
    }
    // Past the first piece boundary, document positions run one ahead of text indexes, because the
    // boundary takes a position of its own: block 1 starts at cut + 1 but holds text index cut.
    const int cut = int(NoteBodyTextView::pieceLength);
    struct Case {
        const char* name;
        int caret; // document position
        std::function<void()> keys;
        QString expected;
    };
    const Case cases[] = {
        { "two steps right then typing", cut - 1,
            [this] {
                QTest::keyClick(body, Qt::Key_Right);
                QTest::keyClick(body, Qt::Key_Right);
                QTest::keyClicks(body, QStringLiteral("|"));
            },
            line.left(cut + 1) + QStringLiteral("|") + line.mid(cut + 1) },
        { "two steps left then typing", cut + 2,
            [this] {
                QTest::keyClick(body, Qt::Key_Left);
                QTest::keyClick(body, Qt::Key_Left);
                QTest::keyClicks(body, QStringLiteral("|"));
            },
            line.left(cut - 1) + QStringLiteral("|") + line.mid(cut - 1) },
        { "backspace at the start of a piece", cut + 1, [this] { QTest::keyClick(body, Qt::Key_Backspace); },
            line.left(cut - 1) + line.mid(cut) },
        { "delete at the end of a piece", cut, [this] { QTest::keyClick(body, Qt::Key_Delete); },
            line.left(cut) + line.mid(cut + 1) },
        { "return inside a piece", cut + 11, [this] { QTest::keyClick(body, Qt::Key_Return); },
            line.left(cut + 10) + QStringLiteral("\n") + line.mid(cut + 10) },
    };
    for (const Case& c : cases) {
        start(line, c.caret);
        ASSERT_TRUE(NoteBodyTextView::isContinuation(body->document()->findBlockByNumber(1))) << c.name;
        ASSERT_EQ(body->document()->findBlockByNumber(1).position(), cut + 1) << c.name;
        c.keys();
        EXPECT_EQ(body->text(), c.expected) << c.name;
    }

    start(line, 0);
    // The selection spans 21 document positions across the boundary, yet the clipboard gets
    // exactly 20 text characters.
    QTextCursor selection = body->textCursor();
    selection.setPosition(cut - 10);
    selection.setPosition(cut + 11, QTextCursor::KeepAnchor);
    body->setTextCursor(selection);
    body->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), line.mid(cut - 10, 20));
}

TEST_F(NoteTextViewTest, FocusAndChecklistRequestsActOncePerCall)
{
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The title holds focus first, so any focus the body gains must come from a request.
    title->setFocus();
    start(QStringLiteral("abc"), 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(body->text(), QStringLiteral("abc"));
    EXPECT_FALSE(body->hasFocus()) << "nothing asks for focus before a request";

    // focusBody defers the focus change to the next event loop turn. Once served, the request does
    // not pull focus back when it moves away.
    view->focusBody();
    EXPECT_FALSE(body->hasFocus()) << "focus comes on the next turn of the event loop";
    QCoreApplication::processEvents();
    EXPECT_TRUE(body->hasFocus());

    title->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(body->hasFocus()) << "a request served asks for nothing more";

    // insertChecklistItem focuses at once. With the caret at the end of "abc", it adds the item on
    // a new line.
    view->insertChecklistItem();
    EXPECT_TRUE(body->hasFocus());
    EXPECT_EQ(body->text(), QStringLiteral("abc\n- [ ] "));
    EXPECT_EQ(reported.last(), body->text());
    // A further event loop turn must not insert a second item.
    QCoreApplication::processEvents();
    EXPECT_EQ(body->text(), QStringLiteral("abc\n- [ ] "));

    // On a blank line the item fills the line; with a selection the item replaces it.
    start(QStringLiteral("abc\n  \nxyz"), 5);
    view->insertChecklistItem();
    EXPECT_EQ(body->text(), QStringLiteral("abc\n- [ ] \nxyz"));
    QTextCursor selection = body->textCursor();
    // Positions 12 to 14 select "yz" of "xyz". The item replaces them on a new line after "x".
    selection.setPosition(12);
    selection.setPosition(14, QTextCursor::KeepAnchor);
    body->setTextCursor(selection);
    view->insertChecklistItem();
    EXPECT_EQ(body->text(), QStringLiteral("abc\n- [ ] \nx\n- [ ] "));
}

TEST_F(NoteTextViewTest, AFreshEditorNeitherFocusesNorInserts)
{
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    title->setFocus();
    NoteTextView::Inputs inputs;
    inputs.text = QStringLiteral("hello");
    // The second view is a child of window and is deleted with it. Setting inputs with text and
    // making no request must leave focus on the title.
    auto* second = new NoteTextView(workspace, &window);
    window.layout()->addWidget(second);
    second->setInputs(inputs);
    QCoreApplication::processEvents();
    EXPECT_EQ(second->textView()->text(), QStringLiteral("hello"));
    EXPECT_TRUE(title->hasFocus());
}

TEST_F(NoteTextViewTest, RightClicksGoToTheSurroundingWidgets)
{
    start(QStringLiteral("text"), 0);
    // The event is sent straight to the viewport. The window's counter shows it reached the
    // parent.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), body->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(body->viewport(), &event);
    EXPECT_EQ(window.contextMenus, 1);
}

TEST_F(NoteTextViewTest, LooksLikeAPaperNote)
{
    const QString text = QStringLiteral("Groceries for the weekend\n- [x] bread\n- [x] apples\n- [ ] coffee beans\n"
                                        "Recipe: www.example.com/soup.");
    title->setText(QStringLiteral("Saturday"));
    title->setFrame(false);
    QPalette colours = title->palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, NoteColors::ink(NoteColor::yellow));
    title->setPalette(colours);
    start(text, 0);
    QCoreApplication::processEvents();
    const QString path = test::saveScreenshot(&window, QStringLiteral("note-text-view"));
    QImage image(path);
    ASSERT_FALSE(image.isNull());

    // The hidden marker leaves the box inside the paper, and the box is drawn in ink.
    const QRectF marker = body->markerRect(itemAt(2));
    const QPoint boxCentre = body->viewport()->mapTo(&window, marker.center().toPoint());
    const qreal dpr = image.devicePixelRatio();
    const QColor inside = image.pixelColor(QPoint(int(boxCentre.x() * dpr), int(boxCentre.y() * dpr)));
    EXPECT_EQ(inside, QColor(0xF6E59B)) << "an unchecked box is empty inside: yellow paper";
    bool inkOnBoxEdge = false;
    for (int dx = -7; dx <= -5; ++dx) {
        const QColor edge = image.pixelColor(QPoint(int((boxCentre.x() + dx) * dpr), int(boxCentre.y() * dpr)));
        inkOnBoxEdge = inkOnBoxEdge || edge.lightness() < NoteColors::fill(NoteColor::yellow).lightness() - 60;
    }
    EXPECT_TRUE(inkOnBoxEdge);

    // With everything selected the markers stay hidden: wherever the paper
    // showed plainly within a marker before, the selection now shows nothing
    // but its own colour, the colour it has over the space between "coffee"
    // and "beans"; only the boxes are drawn there.
    body->selectAll();
    const QImage selected(test::saveScreenshot(&window, QStringLiteral("note-text-view-selected")));
    ASSERT_EQ(selected.size(), image.size());
    const auto windowPixel = [&](QPointF viewportPoint) {
        const QPoint at = body->viewport()->mapTo(&window, viewportPoint.toPoint());
        return QPoint(int(at.x() * dpr), int(at.y() * dpr));
    };
    const QTextBlock coffee = body->document()->findBlockByNumber(3);
    QTextCursor space(coffee);
    space.setPosition(coffee.position() + int(coffee.text().indexOf(QStringLiteral(" beans"))));
    const QColor selectionColour
        = selected.pixelColor(windowPixel(QPointF(body->cursorRect(space).center().x() + 2, marker.center().y())));
    EXPECT_NE(selectionColour, QColor(0xF6E59B)) << "the selection shows";
    // Within each marker rect, only pixels that were plain paper in the first shot are checked.
    // Each must now match the selection colour within 16 lightness, which skips the box strokes
    // and the tick.
    for (int item = 0; item < 3; ++item) {
        const QRectF hidden = body->markerRect(itemAt(item));
        int markerPixels = 0;
        for (double y = hidden.top(); y < hidden.bottom(); y += 1) {
            for (double x = hidden.left(); x < hidden.right(); x += 1) {
                const QPoint at = windowPixel(QPointF(x, y));
                if (image.pixelColor(at) != NoteColors::fill(NoteColor::yellow)) {
                    continue;
                }
                const QColor shown = selected.pixelColor(at);
                markerPixels += std::abs(shown.lightness() - selectionColour.lightness()) > 16 ? 1 : 0;
            }
        }
        EXPECT_EQ(markerPixels, 0) << "item " << item << ": no part of its marker shows inside the selection";
    }
}

// A row appearing above the editor (the saved status) or a shorter window
// makes the editor shorter: a caret in view stays in view, and a view the
// caret is not in stays where it is.
TEST_F(NoteTextViewTest, AShorterEditorKeepsACaretInViewAndOtherwiseItsPlace)
{
    QString text;
    for (int line = 0; line < 110; ++line) {
        text += QStringLiteral("- [ ] line %1 https://example.org/%1\n").arg(line);
    }
    // The editor is tried 16 and 120 units shorter. Each round starts again at full height with
    // the caret after typing at the end.
    for (const int shorter : { 16, 120 }) {
        SCOPED_TRACE(shorter);
        window.resize(300, 260);
        start(text, int(text.size()));
        QTest::keyClicks(body, QStringLiteral("typed at end"));
        QCoreApplication::processEvents();
        ASSERT_LE(body->cursorRect().bottom(), body->viewport()->height()) << "in view after typing";

        window.resize(300, 260 - shorter);
        QCoreApplication::processEvents();
        // After shrinking, the caret rect must lie wholly inside the viewport.
        EXPECT_GE(body->cursorRect().top(), 0);
        EXPECT_LE(body->cursorRect().bottom(), body->viewport()->height()) << "the caret line shows whole";

        // The caret far above, out of view: the view keeps its first line.
        window.resize(300, 260);
        QCoreApplication::processEvents();
        // The caret moves to the top and the view scrolls to 50, which leaves the caret out of
        // view, so shrinking must keep the scroll value.
        placeCaret(0);
        body->verticalScrollBar()->setValue(50);
        QCoreApplication::processEvents();
        window.resize(300, 260 - shorter);
        QCoreApplication::processEvents();
        EXPECT_EQ(body->verticalScrollBar()->value(), 50);
    }
}

} // namespace
} // namespace pindory
