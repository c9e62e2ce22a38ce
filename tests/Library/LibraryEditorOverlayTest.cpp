/*
 * Drives the library's editor overlay over the fixture's model, store and manual clock. Each test
 * selects a note, presents the editor and builds the overlay. It then acts through the overlay's
 * fields, buttons, window or accessibility tree, and checks what reached the model and the store.
 * The fixed 1000x630 size makes the card geometry predictable, and autosaves land only when the
 * test moves the clock. Closing is judged by the model's presented flag, not by widget visibility.
 */
#include "LibraryEditorOverlay.h"
#include "LibraryViewFixture.h"
#include "NoteBodyTextView.h"
#include "NoteTextView.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFontInfo>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

namespace pindory::test {
namespace {

class LibraryEditorOverlayTest : public LibraryViewFixture {
protected:
    // Builds the overlay in the state a card tap leaves behind: the note is selected and the
    // editor presented in the model before the overlay exists. The overlay is shown at 1000x630,
    // the size the card rectangle checks rely on.
    LibraryEditorOverlay& open(const QUuid& id)
    {
        model->setSelectedID(id);
        model->setEditorPresented(true);
        // Each call replaces the previous overlay, since the pointer owns at most one.
        overlay = std::make_unique<LibraryEditorOverlay>(*model, workspace);
        overlay->resize(1000, 630);
        overlay->show();
        return *overlay;
    }

    void TearDown() override
    {
        // The overlay is built over the fixture's model and workspace, so it is destroyed before
        // the fixture tears those down.
        overlay.reset();
        LibraryViewFixture::TearDown();
    }

    // Null until open is called; tests that never open leave it empty.
    std::unique_ptr<LibraryEditorOverlay> overlay;
};

TEST_F(LibraryEditorOverlayTest, CardSizeFollowsTheAreaWithinItsBounds)
{
    struct Case {
        QSizeF area;
        QSizeF card;
    };
    // The cases bracket the card's limits. Large areas cap it at 480x560, and anything too small
    // floors it at 320x360. In between it shrinks with the area, for example 500x500 gives
    // 460x476, which is 40 narrower and 24 shorter.
    const Case cases[] = {
        { { 1000, 630 }, { 480, 560 } },
        { { 520, 584 }, { 480, 560 } },
        { { 500, 500 }, { 460, 476 } },
        { { 200, 100 }, { 320, 360 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LibraryEditorOverlay::cardSize(c.area), c.card) << c.area.width() << "x" << c.area.height();
    }
    LibraryEditorOverlay& shown = open(add(QStringLiteral("Size")));
    // The card is centred in the 1000x630 overlay: (1000 - 480) / 2 = 260 and (630 - 560) / 2 =
    // 35.
    EXPECT_EQ(shown.cardRect(), QRect(260, 35, 480, 560));
}

TEST_F(LibraryEditorOverlayTest, TheCaretGoesToTheTitleWhenTheCardComesUp)
{
    LibraryEditorOverlay& shown = open(add(QStringLiteral("Focus")));
    shown.activateWindow();
    // Focus arrives through the event loop once the window is active, so the check retries for up
    // to a second. Either the field holds focus, or the overlay records it as its focus widget.
    QTRY_VERIFY_WITH_TIMEOUT(shown.titleField()->hasFocus() || shown.focusWidget() == shown.titleField(), 1000);
}

TEST_F(LibraryEditorOverlayTest, TheTitleIsInTheChosenFace)
{
    LibraryEditorOverlay& shown = open(add(QStringLiteral("Face")));
    for (const char* face : { "system-serif", "system-rounded" }) {
        settings->setFontName(QLatin1String(face));
        const QFont title = shown.titleField()->font();
        EXPECT_EQ(QFontInfo(title).family(), QFontInfo(model->bodyFont()).family()) << face;
        EXPECT_NE(QFontInfo(title).family(), QFontInfo(QFont()).family()) << face;
        EXPECT_EQ(title.pixelSize(), 20) << face;
        EXPECT_EQ(title.weight(), QFont::DemiBold) << face;
    }
}

TEST_F(LibraryEditorOverlayTest, EditsReachTheStoreAfterTheAutosaveDelay)
{
    const QUuid id = add(QStringLiteral("Old"), NoteColor::yellow, QStringLiteral("body"));
    LibraryEditorOverlay& shown = open(id);
    EXPECT_EQ(shown.titleField()->text(), QStringLiteral("Old"));
    EXPECT_EQ(shown.titleField()->placeholderText(), QStringLiteral("Title"));
    EXPECT_EQ(shown.tagsField()->placeholderText(), QStringLiteral("Tags, comma-separated"));

    // Selecting everything first makes the typed text replace the old title instead of adding to
    // it.
    shown.titleField()->selectAll();
    QTest::keyClicks(shown.titleField(), QStringLiteral("New"));
    shown.tagsField()->setFocus();
    // The stray space-only entry and the trailing comma are expected to be dropped, leaving
    // exactly "work" and "home".
    QTest::keyClicks(shown.tagsField(), QStringLiteral("work, ,home,"));
    NoteBodyTextView* body = shown.bodyEditor()->textView();
    body->moveCursor(QTextCursor::End);
    QTest::keyClicks(body, QStringLiteral(" more"));
    // A quarter second minus one millisecond: the autosave has not fired, so the store still holds
    // the old title.
    clock.advance(0.249);
    EXPECT_EQ(stored(id).title, QStringLiteral("Old"));
    // The last millisecond reaches the 0.25 s delay, and title, tags and body land together in one
    // autosave.
    clock.advance(0.001);
    EXPECT_EQ(stored(id).title, QStringLiteral("New"));
    EXPECT_EQ(stored(id).tags, (QStringList { QStringLiteral("work"), QStringLiteral("home") }));
    EXPECT_EQ(stored(id).body, QStringLiteral("body more"));
}

TEST_F(LibraryEditorOverlayTest, BackdropClickClosesAndWritesButACardClickDoesNot)
{
    const QUuid id = add(QStringLiteral("Title"));
    LibraryEditorOverlay& shown = open(id);
    shown.titleField()->selectAll();
    QTest::keyClicks(shown.titleField(), QStringLiteral("Typed"));
    // A click inside the card, near its top edge, must not close the editor.
    QTest::mouseClick(shown.card(), Qt::LeftButton, {}, QPoint(200, 5));
    EXPECT_TRUE(model->isEditorPresented());
    // Through the window, to whatever lies under the pointer.
    QTest::mouseClick(shown.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    // The click at (10, 10) falls outside the centred card onto the backdrop. It closes the editor
    // and also writes the title typed moments before, with no clock advance.
    EXPECT_FALSE(model->isEditorPresented());
    EXPECT_EQ(stored(id).title, QStringLiteral("Typed"));
}

TEST_F(LibraryEditorOverlayTest, CloseEditorNamesTheBackdropAndNotTheCard)
{
    LibraryEditorOverlay& shown = open(add(QStringLiteral("Named")));
    // A click on the dimmed area lands on the backdrop, one on the card does not.
    const auto* backdropButton = shown.findChild<QAbstractButton*>(QStringLiteral("editorBackdrop"));
    ASSERT_NE(backdropButton, nullptr);
    // The dimmed area is a real button child, so hit-testing outside the card finds it.
    EXPECT_EQ(shown.childAt(10, 10), backdropButton);
    // The card is not a child of the backdrop button, so its centre resolves to something else.
    EXPECT_NE(shown.childAt(shown.cardRect().center()), backdropButton);

    QAccessibleInterface* overlayElement = QAccessible::queryAccessibleInterface(&shown);
    ASSERT_NE(overlayElement, nullptr);
    // The overlay itself must not carry the close label; only the backdrop does.
    EXPECT_NE(overlayElement->text(QAccessible::Name), QStringLiteral("Close editor"));
    QAccessibleInterface* backdrop = nullptr;
    QAccessibleInterface* card = nullptr;
    // Scans the overlay's direct accessible children; backdrop and card must both appear at this
    // level.
    for (int index = 0; index < overlayElement->childCount(); ++index) {
        QAccessibleInterface* child = overlayElement->child(index);
        const QString name = child->text(QAccessible::Name);
        if (name == QStringLiteral("Close editor")) {
            backdrop = child;
        } else if (name == QStringLiteral("Edit note")) {
            card = child;
        }
    }
    ASSERT_NE(backdrop, nullptr);
    ASSERT_NE(card, nullptr) << "the card sits beside the backdrop, not inside it";
    EXPECT_EQ(backdrop->role(), QAccessible::Button);
    // The backdrop exposes no children, so screen readers do not treat the card as part of it.
    EXPECT_EQ(backdrop->childCount(), 0);
    ASSERT_NE(backdrop->actionInterface(), nullptr);
    EXPECT_TRUE(backdrop->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // Pressing through accessibility triggers the same close as a click, but only after the
    // button's brief press feedback, hence the timed retry below.
    backdrop->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The button's own press shows itself briefly before it acts.
    QTRY_VERIFY_WITH_TIMEOUT(!model->isEditorPresented(), 2000);
}

TEST_F(LibraryEditorOverlayTest, EscapeInAnyFieldCloses)
{
    const QUuid id = add(QStringLiteral("Esc"));
    LibraryEditorOverlay& shown = open(id);
    shown.activateWindow();
    // The three places a user types: the title, the tags and the note body's text view.
    for (QWidget* field : { static_cast<QWidget*>(shown.titleField()), static_cast<QWidget*>(shown.tagsField()),
             static_cast<QWidget*>(shown.bodyEditor()->textView()) }) {
        // Each pass reopens the editor, because the previous Escape closed it.
        model->setEditorPresented(true);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_FALSE(model->isEditorPresented()) << field->objectName().toStdString();
    }
}

TEST_F(LibraryEditorOverlayTest, ActionsAndTheirLabels)
{
    const QUuid id = add(QStringLiteral("Act"));
    LibraryEditorOverlay& shown = open(id);
    EXPECT_EQ(shown.archiveButton()->text(), QStringLiteral("Archive"));
    EXPECT_EQ(shown.deleteButton()->text(), QStringLiteral("Delete"));
    EXPECT_EQ(shown.closeButton()->text(), QStringLiteral("Close"));
    EXPECT_EQ(shown.openButton()->text(), QStringLiteral("Open as Sticky"));

    shown.archiveButton()->click();
    EXPECT_EQ(stored(id).state, NoteState::archived);
    // The button toggles its label with the note's state: after archiving it offers Restore, and
    // after restoring it offers Archive again.
    EXPECT_EQ(shown.archiveButton()->text(), QStringLiteral("Restore"));
    shown.archiveButton()->click();
    EXPECT_EQ(shown.archiveButton()->text(), QStringLiteral("Archive"));
    // Archiving and restoring keep the editor up.
    EXPECT_TRUE(model->isEditorPresented());

    // The colour dot writes straight to the store, with no autosave delay.
    shown.colorDot(NoteColor::pink)->click();
    EXPECT_EQ(stored(id).color, NoteColor::pink);
    EXPECT_EQ(shown.pinButton()->toolTip(), QStringLiteral("Pin"));
    shown.pinButton()->click();
    EXPECT_TRUE(stored(id).pinned);
    // The pin button's tooltip names the action it would take next, so once pinned it reads Unpin.
    EXPECT_EQ(shown.pinButton()->toolTip(), QStringLiteral("Unpin"));

    shown.openButton()->click();
    // The fake opener records each request as text, with the note's id without braces.
    EXPECT_EQ(opener->calls, QStringList { QStringLiteral("openNote ") + id.toString(QUuid::WithoutBraces) });
    EXPECT_FALSE(model->isEditorPresented());

    // Opening as a sticky closed the editor, so it is presented again to watch the delete close
    // it.
    model->setEditorPresented(true);
    shown.deleteButton()->click();
    EXPECT_FALSE(store->note(id).has_value());
    EXPECT_FALSE(model->isEditorPresented());
    // With the note gone the overlay shows no card, so its rectangle is empty.
    EXPECT_TRUE(shown.cardRect().isEmpty());
}

} // namespace
} // namespace pindory::test
