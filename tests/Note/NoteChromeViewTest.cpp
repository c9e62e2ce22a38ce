/*
 * Exercises NoteChromeView through NoteWindowFixture: makeNote stores a note, open builds its
 * controller and window, and the fixture's clock is advanced by hand to fire timers. Those timers
 * drive the autosave, which these tests expect after 0.25 s, and the saved row's once-a-second
 * refresh. The settings and store members change preferences and notes from outside, so the tests
 * can check that open windows follow. The tests cover pixel layout, saved-row timing and
 * visibility, the title font, preservation of stored body text, the strip's buttons and
 * screenshots of two colours.
 */
#include "NoteWindowFixture.h"

#include "AllNotesAccessoryView.h"
#include "NoteBodyFont.h"
#include "NoteEditorSession.h"
#include "NoteWindowFill.h"
#include "Screenshots.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace pindory::test {
namespace {

using NoteChromeViewTest = NoteWindowFixture;

QRect geometryIn(const QWidget* widget, const QWidget* ancestor)
{
    // Maps the widget's origin into the ancestor's coordinates and keeps its size, so nested
    // widgets compare in the chrome's frame whatever their intermediate parents.
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

TEST_F(NoteChromeViewTest, LaysOutThePaperAndItsRows)
{
    const QUuid id = makeNote(NoteColor::yellow, Rect { 100, 200, 280, 360 });
    NoteWindowController& controller = open(id);
    NoteChromeView* chrome = controller.chrome();
    EXPECT_EQ(chrome->geometry(), QRect(0, 0, 280, 360));
    // The paper starts below the window's titlebar and fills the rest, so for a 360-high note it
    // is 360 - titlebarHeight tall.
    EXPECT_EQ(chrome->paperRect(), QRect(0, NotePanel::titlebarHeight, 280, 360 - NotePanel::titlebarHeight));

    const int top = NotePanel::titlebarHeight + 8;
    const QRect strip = geometryIn(chrome->toolStrip(), chrome);
    // The strip is inset 12 from the leading edge and 10 from the trailing one, so it is 280 - 22
    // = 258 wide and 22 high, 8 below the titlebar.
    EXPECT_EQ(strip, QRect(12, top, 280 - 12 - 10, 22));
    // Seven 12 x 12 dots 6 apart from the leading edge, then the checklist button.
    const struct {
        NoteColor color;
        int left;
        const char* name;
    } dots[] = { { NoteColor::yellow, 12, "Yellow" }, { NoteColor::green, 30, "Green" },
        { NoteColor::blue, 48, "Blue" }, { NoteColor::purple, 66, "Purple" }, { NoteColor::pink, 84, "Pink" },
        { NoteColor::orange, 102, "Orange" }, { NoteColor::grey, 120, "Grey" } };
    // The lefts step by 18, a 12-pixel dot plus a 6-pixel gap: 12, 30 … 120. Each dot is also
    // centred vertically on the strip and named for screen readers.
    for (const auto& d : dots) {
        const QRect dot = geometryIn(chrome->colorDot(d.color), chrome);
        EXPECT_EQ(dot.size(), QSize(12, 12));
        EXPECT_EQ(dot.left(), d.left);
        EXPECT_EQ(dot.center().y(), strip.center().y());
        EXPECT_EQ(chrome->colorDot(d.color)->accessibleName(), QLatin1String(d.name));
    }
    const QRect checklist = geometryIn(chrome->checklistButton(), chrome);
    EXPECT_EQ(checklist.size(), QSize(18, 18));
    // The checklist button follows seven 18-pixel steps from 12, so its left edge is 12 + 126 =
    // 138.
    EXPECT_EQ(checklist.left(), 12 + 7 * 18);
    EXPECT_EQ(chrome->checklistButton()->toolTip(), QStringLiteral("Insert checklist"));
    // Grip and pin at the trailing end, 2 in from the strip's edge.
    const QRect pin = geometryIn(chrome->pinButton(), chrome);
    const QRect grip = geometryIn(chrome->grip(), chrome);
    EXPECT_EQ(pin.size(), QSize(14, 14));
    EXPECT_EQ(pin.right(), strip.right() - 2);
    EXPECT_EQ(grip.size(), QSize(16, 14));
    // QRect's right() is inclusive, so right() + 1 is the first column past the grip; the pin
    // begins 6 after that.
    EXPECT_EQ(grip.right() + 6 + 1, pin.left());
    EXPECT_EQ(chrome->grip()->toolTip(), QStringLiteral("Move"));
    EXPECT_EQ(chrome->grip()->accessibleName(), QStringLiteral("Move note"));
    EXPECT_EQ(chrome->grip()->cursor().shape(), Qt::OpenHandCursor);

    const QRect title = geometryIn(chrome->titleField(), chrome);
    // bottom() is inclusive too, so bottom() + 1 is the first row under the strip, and the title
    // starts 4 below it.
    EXPECT_EQ(title.top(), strip.bottom() + 1 + 4);
    EXPECT_EQ(title.height(), 28);
    EXPECT_EQ(chrome->titleField()->placeholderText(), QStringLiteral("Title"));
    // No write yet: the saved row takes no room, and the body follows 2 below.
    EXPECT_EQ(chrome->savedRow()->height(), 0);
    const QRect body = geometryIn(chrome->bodyEditor(), chrome);
    EXPECT_EQ(body.top(), title.bottom() + 1 + 2);
    const QRect close = geometryIn(chrome->closeButton(), chrome);
    const QRect markComplete = geometryIn(chrome->markCompleteButton(), chrome);
    EXPECT_EQ(markComplete.left(), 12 + 2);
    // The strip's exclusive right edge is 280 - 10 = 270, so the close button ends 2 inside it at
    // column 267.
    EXPECT_EQ(close.right(), 280 - 10 - 2 - 1);
    // Between the body's end and a 4-pixel bottom margin, at least 36 pixels remain for the bottom
    // bar.
    EXPECT_GE(360 - 4 - (body.bottom() + 1), 36); // bottom bar
    EXPECT_EQ(chrome->markCompleteButton()->text(), QStringLiteral("Mark complete"));
    EXPECT_EQ(chrome->closeButton()->text(), QStringLiteral("Close"));

    // The title strip of the window: the close control and the All Notes accessory.
    auto* accessory = controller.window()->findChild<AllNotesAccessoryView*>();
    ASSERT_NE(accessory, nullptr);
    EXPECT_EQ(accessory->size(), QSize(28, 28));
    EXPECT_EQ(accessory->toolTip(), QStringLiteral("All Notes"));
    // The accessory lies wholly within the titlebar band, above the paper.
    EXPECT_LT(geometryIn(accessory, controller.window()).bottom(), NotePanel::titlebarHeight);
}

TEST_F(NoteChromeViewTest, TheSavedRowAppearsAfterTheFirstWriteAndCountsOn)
{
    const QUuid id = makeNote(NoteColor::green);
    NoteWindowController& controller = open(id);
    NoteChromeView* chrome = controller.chrome();
    EXPECT_EQ(chrome->savedRow()->height(), 0);

    QTest::keyClicks(chrome->titleField(), QStringLiteral("Hi"));
    EXPECT_EQ(controller.session().title(), QStringLiteral("Hi"));
    // Advancing 0.25 s lets the autosave write the typed title to the store.
    clock.advance(0.25);
    EXPECT_EQ(stored(id).title, QStringLiteral("Hi"));
    // Once a write has happened, the saved row takes 16 pixels.
    EXPECT_EQ(chrome->savedRow()->height(), 16);
    EXPECT_EQ(chrome->savedText()->text(), QStringLiteral("Saved • now"));

    // The text is refreshed once a second from when the view was built (t = 0),
    // so the write at 0.25 s shows as 5 s old at the refresh of t = 6.
    clock.advance(5.74);
    // At t = 5.99 the last refresh was at t = 5, when the write was 4.75 s old, and that still
    // read "now".
    EXPECT_EQ(chrome->savedText()->text(), QStringLiteral("Saved • now"));
    clock.advance(0.01);
    EXPECT_EQ(chrome->savedText()->text(), QStringLiteral("Saved • 5s ago"));
    clock.advance(3);
    // At t = 9 the write is 8.75 s old and reads "8s ago", whole seconds with the fraction
    // dropped.
    EXPECT_EQ(chrome->savedText()->text(), QStringLiteral("Saved • 8s ago"));
}

TEST_F(NoteChromeViewTest, TheSavedSwitchHidesAndShowsTheRowInEveryOpenWindowAtOnce)
{
    NoteWindowController& first = open(makeNote(NoteColor::green));
    NoteWindowController& second = open(makeNote(NoteColor::blue));
    // Both windows get a write, so both rows are showing before the switch is flipped.
    for (NoteWindowController* controller : { &first, &second }) {
        QTest::keyClicks(controller->chrome()->titleField(), QStringLiteral("Hi"));
    }
    clock.advance(0.25);
    auto heights = [&] {
        return std::pair { first.chrome()->savedRow()->height(), second.chrome()->savedRow()->height() };
    };
    EXPECT_EQ(heights(), std::pair(16, 16));

    // One setting change collapses the rows in both windows without the clock moving.
    settings->setShowSavedLabel(false);
    EXPECT_EQ(heights(), std::pair(0, 0));
    EXPECT_FALSE(first.chrome()->savedText()->isVisible());
    // A later write and the once-a-second refresh keep it hidden.
    QTest::keyClicks(first.chrome()->titleField(), QStringLiteral("!"));
    // 1.5 s covers both the autosave of "!" and one refresh tick.
    clock.advance(1.5);
    EXPECT_EQ(heights(), std::pair(0, 0));

    settings->setShowSavedLabel(true);
    EXPECT_EQ(heights(), std::pair(16, 16));
    // Re-showing recomputes the text: the second window's write at 0.25 s is 1.5 s old at t =
    // 1.75, so it reads "now".
    EXPECT_EQ(second.chrome()->savedText()->text(), QStringLiteral("Saved • now"));
}

TEST_F(NoteChromeViewTest, TheTitleIsInTheChosenFaceAt16PointsMedium)
{
    NoteWindowController& controller = open(makeNote(NoteColor::yellow));
    QLineEdit* title = controller.chrome()->titleField();
    // For each face, the title takes the body font's family but stays at 16 pixels and Medium,
    // whatever the text size setting is.
    for (const char* face : { "system-rounded", "system-serif", "system-monospaced", "system" }) {
        settings->setFontName(QLatin1String(face));
        // The body font is built at the current text size only to learn which family that face
        // resolves to.
        const QFont body = NoteBodyFont::make(QLatin1String(face), settings->textSize());
        EXPECT_EQ(QFontInfo(title->font()).family(), QFontInfo(body).family()) << face;
        EXPECT_EQ(title->font().pixelSize(), 16) << face;
        EXPECT_EQ(title->font().weight(), QFont::Medium) << face;
    }
    // The rounded face is not the system face.
    settings->setFontName(QStringLiteral("system-rounded"));
    EXPECT_EQ(QFontInfo(title->font()).family(), QStringLiteral("Quicksand"));
}

// Before the first write the saved row shows nothing that could change, so
// nothing is timed for it: an untouched note window leaves the program at rest.
TEST_F(NoteChromeViewTest, NothingTicksWhileNoSavedStatusShows)
{
    const QUuid id = makeNote(NoteColor::green);
    NoteWindowController& controller = open(id);
    clock.advance(10);
    // Ten untouched seconds leave no timer pending at all.
    EXPECT_EQ(clock.pendingCount(), 0);

    QTest::keyClicks(controller.chrome()->titleField(), QStringLiteral("Hi"));
    clock.advance(0.25);
    EXPECT_EQ(controller.chrome()->savedText()->text(), QStringLiteral("Saved • now"));
    // The first write starts exactly one timer, the once-a-second refresh.
    EXPECT_EQ(clock.pendingCount(), 1);
    // With the saved status switched off, nothing is timed for it either.
    // (The store writes each preference as the turn ends.)
    settings->setShowSavedLabel(false);
    // Advancing by zero ends the turn, so the stored preference reaches the chrome and its timer
    // is stopped.
    clock.advance(0);
    EXPECT_EQ(clock.pendingCount(), 0);
    settings->setShowSavedLabel(true);
    clock.advance(0);
    // Switching the label back on restarts the single refresh timer.
    EXPECT_EQ(clock.pendingCount(), 1);
}

// A stored body's own line breaks and characters come back from the editor
// untouched when the user types elsewhere in it: the autosave writes the
// stored text with the typing, nothing else.
TEST_F(NoteChromeViewTest, AnEditElsewhereKeepsEveryStoredCharacter)
{
    // The body mixes U+2029, Qt's paragraph separator, a CRLF pair, the noncharacter U+FDD0, a
    // no-break space and a lone CR, all characters an editor round trip could alter.
    const QString text = QStringLiteral("a\u2029b\r\nc\uFDD0d\u00A0e\rf");
    const QUuid id = makeNote(NoteColor::yellow, Rect { 100, 200, 280, 360 }, QString(), text);
    NoteWindowController& controller = open(id);
    NoteBodyTextView* body = bodyOf(controller);
    QTextCursor cursor = body->textCursor();
    // Moving the cursor to the end makes the typed "!" an append, so the expected body is exactly
    // text + "!".
    cursor.movePosition(QTextCursor::End);
    body->setTextCursor(cursor);
    QTest::keyClicks(body, QStringLiteral("!"));
    clock.advance(0.25);
    EXPECT_EQ(stored(id).body, text + QStringLiteral("!"));
}

TEST_F(NoteChromeViewTest, DotsPinAndChecklistActOnTheNote)
{
    const QUuid id = makeNote(NoteColor::yellow, Rect { 100, 200, 280, 360 }, {}, QStringLiteral("milk"));
    NoteWindowController& controller = open(id);
    NoteChromeView* chrome = controller.chrome();
    auto* accessory = controller.window()->findChild<AllNotesAccessoryView*>();

    // One click on a dot recolours the stored note, the window fill, the accessory's ink and the
    // title's text colour together.
    QTest::mouseClick(chrome->colorDot(NoteColor::blue), Qt::LeftButton);
    EXPECT_EQ(stored(id).color, NoteColor::blue);
    EXPECT_EQ(NoteWindowFill::color(controller.window()), QColor(0xB7D4F2));
    EXPECT_EQ(accessory->ink(), QColor(0x1C2F4A));
    EXPECT_EQ(chrome->titleField()->palette().color(QPalette::Text), QColor(0x1C2F4A));

    EXPECT_EQ(chrome->pinButton()->toolTip(), QStringLiteral("Pin"));
    // Pinning is a toggle, and the tooltip and accessible name both switch to the action the next
    // click would take.
    QTest::mouseClick(chrome->pinButton(), Qt::LeftButton);
    EXPECT_TRUE(stored(id).pinned);
    EXPECT_EQ(chrome->pinButton()->toolTip(), QStringLiteral("Unpin"));
    EXPECT_EQ(chrome->pinButton()->accessibleName(), QStringLiteral("Unpin"));
    QTest::mouseClick(chrome->pinButton(), Qt::LeftButton);
    EXPECT_FALSE(stored(id).pinned);

    auto* body = bodyOf(controller);
    body->moveCursor(QTextCursor::End);
    // The spy shows the button goes through the session's checklistItemRequested signal exactly
    // once.
    QSignalSpy checklistRequests(&controller.session(), &NoteEditorSession::checklistItemRequested);
    QTest::mouseClick(chrome->checklistButton(), Qt::LeftButton);
    EXPECT_EQ(checklistRequests.count(), 1);
    // With the cursor after "milk", the empty checklist item lands on a new line, and the session
    // sees the same body before the autosave stores it.
    EXPECT_EQ(body->toPlainText(), QStringLiteral("milk\n- [ ] "));
    EXPECT_EQ(controller.session().body(), QStringLiteral("milk\n- [ ] "));
    clock.advance(0.25);
    EXPECT_EQ(stored(id).body, QStringLiteral("milk\n- [ ] "));

    // A note deleted elsewhere shows yellow and not pinned.
    store->deleteNote(id);
    // Once the note is gone from the store, shownColor falls back to yellow, and the window fill
    // follows.
    EXPECT_EQ(NoteChromeView::shownColor(controller.session()), NoteColor::yellow);
    EXPECT_EQ(NoteWindowFill::color(controller.window()), QColor(0xF6E59B));
}

TEST_F(NoteChromeViewTest, ScreenshotsOfAYellowAndABlueNote)
{
    struct Shot {
        NoteColor color;
        QRgb paper;
        const char* name;
        const char* title;
        const char* body;
    };
    const Shot shots[] = {
        { NoteColor::yellow, qRgb(0xF6, 0xE5, 0x9B), "note-window-yellow", "Groceries",
            "- [x] milk\n- [ ] bread\n- [ ] apples\nAsk about www.example.org/market today." },
        { NoteColor::blue, qRgb(0xB7, 0xD4, 0xF2), "note-window-blue", "Plan",
            "Call Ann at three.\n- [ ] book the room\n- [x] send agenda" },
    };
    for (const Shot& shot : shots) {
        const QUuid id = makeNote(
            shot.color, Rect { 100, 200, 280, 360 }, QString::fromUtf8(shot.title), QString::fromUtf8(shot.body));
        // Only the blue note is pinned, so the two shots show both pin states.
        store->setPinned(id, shot.color == NoteColor::blue);
        NoteWindowController& controller = open(id);
        // Typing "!" forces a write, so the saved row is visible in each screenshot.
        QTest::keyClicks(controller.chrome()->titleField(), QStringLiteral("!"));
        clock.advance(0.25); // written: the saved row shows
        ASSERT_EQ(controller.chrome()->savedRow()->height(), 16);
        // Processing pending events lets layout and painting settle before the window is captured.
        QCoreApplication::processEvents();
        const QString path = saveScreenshot(controller.window(), QString::fromUtf8(shot.name));
        const QImage image(path);
        ASSERT_FALSE(image.isNull());
        // The paper's colour in the middle of the window, its corners clear.
        const double dpr = image.width() / 280.0;
        EXPECT_EQ(image.pixelColor(int(140 * dpr), int(330 * dpr)).rgb(), shot.paper);
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    }
}

} // namespace
} // namespace pindory::test
