/*
 * Exercises DeckRootView and its pieces (the pill, fan cards, overflow chip and plus control)
 * against a DeckModel. It checks what is shown, offsets, opacity, stacking, hover lifts, press
 * scaling, the signals emitted and the colours that reach the screen. The fixture's setUp builds a
 * fresh model with notes, edge, overflow and layout, then a root view over it, and records the
 * root's signals in its fields; a test may call setUp again to start over. picture() places the
 * root over a gradient backdrop, finishes its animations, saves an enlarged screenshot and returns
 * the rendered image for pixel checks.
 */
#include "DeckLayout.h"
#include "DeckModel.h"
#include "DeckRootView.h"
#include "FanCardView.h"
#include "FanPressStyle.h"
#include "Motion.h"
#include "OverflowCardView.h"
#include "PillView.h"
#include "PlusControlView.h"
#include "Screenshots.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace pindory;

namespace {

// The screen and visible frames given to every DeckLayout::make call in these tests.
const Rect screenFrame { 0, 0, 1440, 900 };
const Rect visibleFrame { 0, 0, 1440, 875 };

Note makeNote(const QString& title, NoteColor color)
{
    Note note;
    note.id = QUuid::createUuid();
    note.title = title;
    note.color = color;
    return note;
}

// Titles cycle through eight, one of them empty, and colours cycle through NoteColors::allCases,
// so note i gets allCases[i % size]. The picture checks rely on that to predict each dash and card
// colour.
QList<Note> makeNotes(int count)
{
    const QStringList titles = { QStringLiteral("Groceries"), QStringLiteral("Call the bank"),
        QStringLiteral("Ideas for the garden"), QString(), QStringLiteral("Book club"), QStringLiteral("Weekend trip"),
        QStringLiteral("Birthday list"), QStringLiteral("Passwords to change") };
    QList<Note> notes;
    for (int index = 0; index < count; ++index) {
        notes.append(makeNote(titles.at(index % titles.size()),
            NoteColors::allCases.at(static_cast<size_t>(index) % NoteColors::allCases.size())));
    }
    return notes;
}

// A model and a root view over it, sized like the deck's panel.
class DeckViewsTest : public ::testing::Test {
protected:
    // Edge and reduceMotion are set before the notes and layout, and the root is built only once
    // the model holds everything, so it starts from the final state. The dash list takes at most
    // the first eight notes. The layout gets the note count twice, the overflow count and
    // 160-point cards.
    void setUp(EdgeSide edge, int noteCount, int overflow = 0, bool reduceMotion = false)
    {
        model = std::make_unique<DeckModel>();
        const QList<Note> notes = makeNotes(noteCount);
        model->setEdge(edge);
        model->setReduceMotion(reduceMotion);
        model->setDashNotes(notes.mid(0, 8));
        model->setVisibleNotes(notes);
        model->setOverflowCount(overflow);
        model->setLayout(DeckLayout::make(screenFrame, visibleFrame, edge, static_cast<int>(notes.size()),
            static_cast<int>(notes.size()), overflow, 160));
        root = std::make_unique<DeckRootView>(model.get());
        // Each root signal is recorded in a fixture field: selected ids in order, and counts for
        // the rest.
        QObject::connect(
            root.get(), &DeckRootView::noteSelected, root.get(), [this](const QUuid& id) { selected.append(id); });
        QObject::connect(root.get(), &DeckRootView::newNoteRequested, root.get(), [this] { ++created; });
        QObject::connect(root.get(), &DeckRootView::revealMoreRequested, root.get(), [this] { ++revealedMore; });
        QObject::connect(root.get(), &DeckRootView::pillClicked, root.get(), [this] { ++pillClicks; });
        const Rect& panel = model->layout().panelFrame;
        // Sized to the layout's panel with fractions dropped, so view positions match those of the
        // real panel.
        root->resize(static_cast<int>(panel.width), static_cast<int>(panel.height));
    }

    // Uses setRevealedCount, which stays silent if the count is unchanged.
    void fan(int revealed)
    {
        model->setPresentation(DeckPresentation::fan);
        model->setRevealedCount(revealed);
    }

    // A picture of the deck over a desktop-like backdrop, saved for people to
    // look at at three times its size; returned at its own size for checks.
    QImage picture(const QString& name, const std::function<void()>& prepare = {})
    {
        // The gradient backdrop makes the deck's transparent parts show up in pixels.
        QWidget frame;
        frame.setFixedSize(root->size());
        QPalette palette;
        QLinearGradient backdrop(0, 0, frame.width(), frame.height());
        backdrop.setColorAt(0, QColor(86, 120, 168));
        backdrop.setColorAt(1, QColor(168, 140, 120));
        palette.setBrush(QPalette::Window, backdrop);
        frame.setPalette(palette);
        frame.setAutoFillBackground(true);
        // Root is reparented into the frame only for the picture and handed back at the end;
        // ownership stays with the fixture's unique_ptr.
        root->setParent(&frame);
        root->move(0, 0);
        root->show();
        // prepare runs after the root is shown and before the animations are finished, so anything
        // it starts is settled in the picture.
        if (prepare) {
            prepare();
        }
        root->finishAnimations();
        const QString path = test::saveScreenshot(&frame, name);
        const double scale = 3;
        // At a device pixel ratio of 3 the image is three times the frame's size while render
        // keeps logical coordinates. It replaces the file saveScreenshot wrote.
        QImage image(frame.size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        frame.render(&image);
        image.save(path);
        // The grab is at the frame's own size, and root sits at 0, 0, so sample points are in root
        // coordinates.
        const QImage shown = frame.grab().toImage();
        root->setParent(nullptr);
        return shown;
    }

    // The colour a person sees at a point of the root view in a picture.
    static QColor seen(const QImage& picture, QPointF point) { return picture.pixelColor(point.toPoint()); }

    std::unique_ptr<DeckModel> model;
    std::unique_ptr<DeckRootView> root;
    QList<QUuid> selected;
    int created = 0;
    int revealedMore = 0;
    int pillClicks = 0;
};

} // namespace

TEST_F(DeckViewsTest, CollapsedDeckShowsOnlyThePill)
{
    // Three notes with 12 more in overflow, still collapsed.
    setUp(EdgeSide::right, 3, 12);
    root->finishAnimations();
    ASSERT_EQ(root->cards().size(), 3);
    EXPECT_TRUE(root->isPillShown());
    EXPECT_TRUE(root->pill()->takesHits());
    EXPECT_DOUBLE_EQ(root->opacity(root->pill()), 1);
    const double panelWidth = 164; // the 160-point cards and the panel's 4-point margin
    // Hidden cards are transparent, take no hits and wait a full panel width out past the right
    // edge.
    for (FanCardView* card : root->cards()) {
        EXPECT_DOUBLE_EQ(root->opacity(card), 0);
        EXPECT_FALSE(card->takesHits());
        // Waiting beyond the right screen edge.
        EXPECT_DOUBLE_EQ(root->offset(card), panelWidth);
    }
    ASSERT_NE(root->overflowChip(), nullptr);
    // The overflow chip waits with the cards. Neither it nor the hidden plus control takes mouse
    // events.
    EXPECT_DOUBLE_EQ(root->offset(root->overflowChip()), panelWidth);
    EXPECT_TRUE(root->overflowChip()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(root->isPlusShown());
    EXPECT_TRUE(root->plusControl()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(DeckViewsTest, RevealedSlotsFollowTheCountAndThePillGivesWay)
{
    // Left edge, three notes, two in overflow; each stepRevealedCount shows slots up to the given
    // count.
    setUp(EdgeSide::left, 3, 2);
    model->setPresentation(DeckPresentation::fan);
    model->stepRevealedCount(1);
    // After one step the first card and the plus control show and the pill hides.
    EXPECT_TRUE(root->isCardShown(0));
    EXPECT_FALSE(root->isCardShown(1));
    EXPECT_TRUE(root->isPlusShown());
    EXPECT_FALSE(root->isPillShown());
    // The first card slides in from the left edge.
    EXPECT_LT(root->offset(root->cards().at(0)), 0);
    // Before the animations finish, the left-edge card still sits at a negative offset. Finishing
    // brings it to 0 at full opacity, while the unrevealed card waits a full panel width out to
    // the left.
    root->finishAnimations();
    EXPECT_DOUBLE_EQ(root->offset(root->cards().at(0)), 0);
    EXPECT_DOUBLE_EQ(root->opacity(root->cards().at(0)), 1);
    EXPECT_DOUBLE_EQ(root->offset(root->cards().at(1)), -164); // a 160-point card's panel is 164 wide
    EXPECT_FALSE(root->pill()->takesHits());

    // With three cards the chip is the fourth slot: a count of 3 leaves it hidden and 4 shows it.
    // Once settled, the chip and the plus control take mouse events.
    model->stepRevealedCount(3);
    EXPECT_FALSE(root->isOverflowShown());
    model->stepRevealedCount(4);
    EXPECT_TRUE(root->isOverflowShown());
    root->finishAnimations();
    EXPECT_FALSE(root->overflowChip()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(root->plusControl()->testAttribute(Qt::WA_TransparentForMouseEvents));

    // Hiding: the pill comes back only when the last slot is hidden.
    model->setPresentation(DeckPresentation::dormant);
    model->stepRevealedCount(1);
    EXPECT_FALSE(root->isPillShown());
    // Only a count of 0 brings the pill back and hides the plus control.
    model->stepRevealedCount(0);
    EXPECT_TRUE(root->isPillShown());
    EXPECT_FALSE(root->isPlusShown());
}

TEST_F(DeckViewsTest, ReduceMotionCrossFadesEverythingInPlace)
{
    // With reduce motion, cards sit at offset 0 even while collapsed, so revealing them fades them
    // in place.
    setUp(EdgeSide::right, 3, 5, true);
    for (FanCardView* card : root->cards()) {
        EXPECT_DOUBLE_EQ(root->offset(card), 0);
    }
    model->setPresentation(DeckPresentation::fan);
    // A count of 4 covers the three cards plus the overflow chip.
    model->setRevealedCount(4);
    for (int index = 0; index < 3; ++index) {
        EXPECT_TRUE(root->isCardShown(index));
        EXPECT_DOUBLE_EQ(root->offset(root->cards().at(index)), 0);
    }
    EXPECT_TRUE(root->isOverflowShown());
    EXPECT_TRUE(root->isPlusShown());
    EXPECT_FALSE(root->isPillShown());
    // Motion's timing for movement with reduce motion on lasts 175 ms.
    EXPECT_EQ(Motion::timing(Motion::movement(true)).durationMs, 175);

    // Hover lifts nothing with reduce motion.
    FanCardView* card = root->cards().at(0);
    // The card still records the hover, but its label target stays at 0.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(card, &enter);
    EXPECT_TRUE(card->isHovered());
    EXPECT_DOUBLE_EQ(card->targetLabelOffset(), 0);
}

TEST_F(DeckViewsTest, HoveredCardLiftsInwardAndRisesAboveItsNeighbours)
{
    // setUp rebuilds the model and root for each edge.
    for (const EdgeSide edge : { EdgeSide::right, EdgeSide::left }) {
        setUp(edge, 3);
        fan(3);
        root->finishAnimations();
        FanCardView* middle = root->cards().at(1);
        // Without hover, stacking falls with index: the first card at 5 lies above the second at
        // 4.
        EXPECT_EQ(root->zIndex(root->cards().at(0)), 5);
        EXPECT_EQ(root->zIndex(middle), 4);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(middle, &enter);
        EXPECT_EQ(root->hoveredNoteID(), middle->note().id);
        // The hovered card takes the fixed hoveredCardZ and moves later in the children list,
        // where Qt paints it over earlier siblings.
        EXPECT_EQ(root->zIndex(middle), DeckRootView::hoveredCardZ);
        // The label target moves inward by 4: left on the right edge, right on the left edge.
        EXPECT_DOUBLE_EQ(middle->targetLabelOffset(), edge == EdgeSide::right ? -4 : 4);
        // Drawn above the card over it.
        const QObjectList children = root->children();
        EXPECT_GT(children.indexOf(middle), children.indexOf(root->cards().at(0)));

        // Leaving another card does not clear this one's hover.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(root->cards().at(2), &leave);
        EXPECT_EQ(root->hoveredNoteID(), middle->note().id);
        // Leaving the hovered card itself clears the hovered id and puts its label target back at
        // 0.
        QApplication::sendEvent(middle, &leave);
        EXPECT_FALSE(root->hoveredNoteID().has_value());
        EXPECT_DOUBLE_EQ(middle->targetLabelOffset(), 0);
    }
}

TEST_F(DeckViewsTest, PiecesCallTheirCallbacks)
{
    // Two notes and 12 in overflow, so fan(3) reveals both cards and the chip.
    setUp(EdgeSide::right, 2, 12);
    fan(3);
    root->finishAnimations();
    // Clicking the second card emits its note's id. The plus control and the chip emit
    // newNoteRequested and revealMoreRequested.
    root->cards().at(1)->click();
    EXPECT_EQ(selected, QList<QUuid> { model->visibleNotes().at(1).id });
    root->plusControl()->click();
    EXPECT_EQ(created, 1);
    root->overflowChip()->click();
    EXPECT_EQ(revealedMore, 1);

    // The overflow chip reads "+12".
    EXPECT_EQ(root->overflowChip()->label(), QStringLiteral("+12"));
    // The accessible names spell out what the short labels mean.
    EXPECT_EQ(root->overflowChip()->accessibleName(), QStringLiteral("12 more notes"));
    EXPECT_EQ(root->plusControl()->toolTip(), QStringLiteral("New Note"));
    EXPECT_EQ(root->plusControl()->accessibleName(), QStringLiteral("New Note"));
}

TEST_F(DeckViewsTest, PillTapsOnlyOnItsBar)
{
    setUp(EdgeSide::right, 8);
    root->show();
    PillView* pill = root->pill();
    // The bar is the pill's shape; clicks count only inside its bounding rectangle.
    const QRectF bar = pill->shape().boundingRect();
    QTest::mouseClick(pill, Qt::LeftButton, {}, bar.center().toPoint());
    EXPECT_EQ(pillClicks, 1);
    // Beside the bar (the glow's room) the click passes on.
    QTest::mouseClick(pill, Qt::LeftButton, {}, QPoint(2, static_cast<int>(bar.center().y())));
    EXPECT_EQ(pillClicks, 1);
}

TEST_F(DeckViewsTest, PillDashesAreCentredAndGrowInwardOnHover)
{
    setUp(EdgeSide::right, 8);
    PillView* pill = root->pill();
    // With eight notes the pill frame is 128 high.
    EXPECT_DOUBLE_EQ(model->layout().pillFrame.height, 128);
    const QList<QRectF> dashes = pill->dashRects();
    ASSERT_EQ(dashes.size(), 8);
    // Eight 8-point dashes span 92 points, so each of the seven gaps is (92 - 64) / 7 = 4.
    EXPECT_DOUBLE_EQ(dashes.last().bottom() - dashes.first().top(), 92);
    const QRectF bar = pill->shape().boundingRect();
    // The column starts 18 points below the bar's top. Every dash is 3 x 8 and centred on the bar.
    EXPECT_DOUBLE_EQ(dashes.first().top() - bar.top(), 18);
    EXPECT_DOUBLE_EQ(bar.width(), 12);
    for (const QRectF& dash : dashes) {
        EXPECT_DOUBLE_EQ(dash.width(), 3);
        EXPECT_DOUBLE_EQ(dash.height(), 8);
        EXPECT_DOUBLE_EQ(dash.center().x(), bar.center().x());
    }
    // With no dashes the column has no height.
    EXPECT_DOUBLE_EQ(PillView::dashColumnHeight(0), 0);

    root->show();
    // Hovering widens the bar from 12 to 14 with its right edge fixed, so on the right edge it
    // grows inward.
    QTest::mouseMove(pill, bar.center().toPoint());
    EXPECT_TRUE(pill->isHovered());
    pill->finishAnimations();
    const QRectF hovered = pill->shape().boundingRect();
    EXPECT_DOUBLE_EQ(hovered.width(), 14);
    EXPECT_DOUBLE_EQ(hovered.right(), bar.right());
}

TEST_F(DeckViewsTest, BlankTitlesShowUntitled)
{
    // Whitespace-only titles become Untitled; other titles are trimmed at both ends.
    Note note = makeNote(QStringLiteral(" \n\t "), NoteColor::blue);
    EXPECT_EQ(FanCardView::title(note), QStringLiteral("Untitled"));
    note.title = QStringLiteral("  Plans \n");
    EXPECT_EQ(FanCardView::title(note), QStringLiteral("Plans"));
}

TEST_F(DeckViewsTest, PressedButtonsShrinkSlightly)
{
    setUp(EdgeSide::right, 1);
    fan(1);
    root->finishAnimations();
    PlusControlView* plus = root->plusControl();
    EXPECT_DOUBLE_EQ(plus->pressStyle().targetScale(), 1);
    // (9, 14) is the centre of the 18 x 28 plus control. Pressing sets the target scale to
    // pressedScale; releasing restores 1 and emits newNoteRequested.
    QTest::mousePress(plus, Qt::LeftButton, {}, QPoint(9, 14));
    EXPECT_DOUBLE_EQ(plus->pressStyle().targetScale(), FanPressStyle::pressedScale);
    QTest::mouseRelease(plus, Qt::LeftButton, {}, QPoint(9, 14));
    EXPECT_DOUBLE_EQ(plus->pressStyle().targetScale(), 1);
    EXPECT_EQ(created, 1);
}

TEST_F(DeckViewsTest, CardsFollowTheNotesOfTheModel)
{
    setUp(EdgeSide::right, 3);
    fan(3);
    root->finishAnimations();
    // The second note's card is taken before the first note is removed.
    FanCardView* second = root->cards().at(1);
    QList<Note> notes = model->visibleNotes();
    notes.removeFirst();
    model->setVisibleNotes(notes);
    // The same card stays with its note.
    ASSERT_EQ(root->cards().size(), 2);
    // Card widgets stay with their notes rather than being rebuilt by position, so after the first
    // note goes, the old second card is first.
    EXPECT_EQ(root->cards().at(0), second);
}

TEST_F(DeckViewsTest, Pictures)
{
    // The left-edge dash check below expects yellow to be the first note's colour.
    const QColor yellow = NoteColors::fill(NoteColor::yellow);
    // Collapsed: one dash per note in the note's colour, and nothing where the cards go.
    setUp(EdgeSide::right, 6);
    const QImage collapsed = picture(QStringLiteral("deck-collapsed-right"));
    const QList<QRectF> dashes = root->pill()->dashRects();
    ASSERT_EQ(dashes.size(), 6);
    for (int index = 0; index < dashes.size(); ++index) {
        // Each dash centre is mapped from pill to root coordinates and must show note i's colour.
        const QPointF centre = root->pill()->mapTo(root.get(), dashes.at(index).center().toPoint());
        EXPECT_EQ(seen(collapsed, centre), NoteColors::fill(NoteColors::allCases.at(static_cast<size_t>(index))))
            << "dash " << index;
    }
    const Rect& firstCard = model->layout().cardFrames.first();
    const double height = root->height();
    // Layout y runs up from the panel's bottom, so the view y is height - midY.
    const QPointF cardPlace(firstCard.midX(), height - firstCard.midY());
    // Nothing yellow shows where the first card would lie while the deck is collapsed.
    EXPECT_NE(seen(collapsed, cardPlace), yellow);

    // Fanned: each revealed card shows its note's paper along its lower edge (each card lies over the next).
    setUp(EdgeSide::right, 6, 12);
    // Six cards and a 12-note overflow, so fan(7) reveals all six cards plus the chip.
    fan(7);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // Hovering the third card raises it over the second.
    QApplication::sendEvent(root->cards().at(2), &enter);
    const QImage fannedRight = picture(QStringLiteral("deck-fanned-right"));
    ASSERT_EQ(root->cards().size(), 6);
    for (int index = 0; index < 6; ++index) {
        const QRect card = root->cards().at(index)->geometry();
        // The hovered third card lies over the one above it.
        const int shown = index == 1 ? 2 : index;
        // The sample sits 4 points above each card's bottom edge.
        EXPECT_EQ(seen(fannedRight, QPointF(card.center().x(), card.bottom() - 4)),
            NoteColors::fill(NoteColors::allCases.at(static_cast<size_t>(shown))))
            << "card " << index;
    }
    ASSERT_NE(root->overflowChip(), nullptr);
    EXPECT_TRUE(root->overflowChip()->isVisibleTo(root.get()));

    setUp(EdgeSide::left, 5, 3);
    // Five cards and three more in overflow, so fan(6) reveals the cards and the chip.
    fan(6);
    const QImage fannedLeft = picture(QStringLiteral("deck-fanned-left"));
    ASSERT_EQ(root->cards().size(), 5);
    for (int index = 0; index < 5; ++index) {
        const QRect card = root->cards().at(index)->geometry();
        // Left-edge cards hang from the left of the panel.
        EXPECT_LT(card.left(), root->width() / 2) << "card " << index;
        EXPECT_EQ(seen(fannedLeft, QPointF(card.center().x(), card.bottom() - 4)),
            NoteColors::fill(NoteColors::allCases.at(static_cast<size_t>(index))))
            << "card " << index;
    }

    setUp(EdgeSide::left, 4);
    const QImage collapsedLeft = picture(QStringLiteral("deck-collapsed-left"));
    const QList<QRectF> leftDashes = root->pill()->dashRects();
    ASSERT_EQ(leftDashes.size(), 4);
    // The first left-edge dash shows the first note's colour.
    EXPECT_EQ(seen(collapsedLeft, root->pill()->mapTo(root.get(), leftDashes.first().center().toPoint())), yellow);

    // Hovered, the pill grows inward: the strip just inside its resting edge turns from backdrop to pill.
    setUp(EdgeSide::right, 3);
    // The resting bar is measured before the hovered picture changes the shape.
    const QRectF restingShape = root->pill()->shape().boundingRect();
    const QImage resting = picture(QStringLiteral("deck-pill-resting-right"));
    const QImage hovered = picture(QStringLiteral("deck-pill-hovered-right"), [this] {
        PillView* pill = root->pill();
        const QPointF centre = pill->shape().boundingRect().center();
        QMouseEvent move(
            QEvent::MouseMove, centre, pill->mapToGlobal(centre), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(pill, &move);
        ASSERT_TRUE(pill->isHovered());
    });
    // The sample sits two pixels left of the resting bar's left edge. The hovered bar, two points
    // wider with its right edge fixed, covers that column, so the colour there changes.
    const QPointF justInside = root->pill()->mapTo(
        root.get(), QPoint(static_cast<int>(restingShape.left()) - 2, static_cast<int>(restingShape.center().y())));
    EXPECT_NE(seen(resting, justInside), seen(hovered, justInside));
}
