/*
 * Checks DeckModel's property and notification rules: its default values, one change signal per
 * real change, and by-value equality for the layout and for every field of every note. It also
 * checks batched assignment through Contents, which stores every field before it emits. A stepping
 * call for the revealed count notifies even when the count stays the same. Each test builds its
 * own model, so no state is shared between tests.
 */
#include "DeckModel.h"

#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

using namespace pindory;

namespace {

// Each note gets a fresh random id, so two notes built with the same title still compare unequal;
// the list comparisons below rely on that.
Note note(const QString& title)
{
    Note n;
    n.id = QUuid::createUuid();
    n.title = title;
    return n;
}

TEST(DeckModelTest, StartsCollapsedAndEmptyOnTheRightEdge)
{
    // Declared const, which shows that every getter read here works on a const model.
    const DeckModel model;
    EXPECT_EQ(model.presentation(), DeckPresentation::dormant);
    EXPECT_EQ(model.revealedCount(), 0);
    EXPECT_EQ(model.edge(), EdgeSide::right);
    EXPECT_TRUE(model.dashNotes().isEmpty());
    EXPECT_TRUE(model.visibleNotes().isEmpty());
    EXPECT_EQ(model.overflowCount(), 0);
    EXPECT_FALSE(model.reduceMotion());
    // A default-constructed DeckLayout is the empty layout a new model holds.
    EXPECT_EQ(model.layout(), DeckLayout {});
}

// Each setter notifies once for a new value and never for the same one again.
TEST(DeckModelTest, SettersNotifyOnlyOnARealChange)
{
    DeckModel model;
    const QList<Note> notes { note(QStringLiteral("One")), note(QStringLiteral("Two")) };
    const DeckLayout layout = DeckLayout::make({ 0, 0, 1440, 900 }, { 0, 0, 1440, 875 }, EdgeSide::right, 2, 2, 0, 150);

    // Each row pairs one signal with an assignment of a value that differs from the model's
    // default. A spy made inside the loop counts only that row's signal.
    const struct {
        const char* name;
        QMetaMethod signal;
        std::function<void()> assign;
    } cases[] = {
        { "presentation", QMetaMethod::fromSignal(&DeckModel::presentationChanged),
            [&] { model.setPresentation(DeckPresentation::fan); } },
        { "revealedCount", QMetaMethod::fromSignal(&DeckModel::revealedCountChanged),
            [&] { model.setRevealedCount(3); } },
        { "edge", QMetaMethod::fromSignal(&DeckModel::edgeChanged), [&] { model.setEdge(EdgeSide::left); } },
        { "dashNotes", QMetaMethod::fromSignal(&DeckModel::dashNotesChanged), [&] { model.setDashNotes(notes); } },
        { "visibleNotes", QMetaMethod::fromSignal(&DeckModel::visibleNotesChanged),
            [&] { model.setVisibleNotes(notes); } },
        { "overflowCount", QMetaMethod::fromSignal(&DeckModel::overflowCountChanged),
            [&] { model.setOverflowCount(12); } },
        { "reduceMotion", QMetaMethod::fromSignal(&DeckModel::reduceMotionChanged),
            [&] { model.setReduceMotion(true); } },
        { "layout", QMetaMethod::fromSignal(&DeckModel::layoutChanged), [&] { model.setLayout(layout); } },
    };
    // The second call assigns the same value again, so the count must stay at 1: each setter
    // compares before it emits.
    for (const auto& c : cases) {
        QSignalSpy spy(&model, c.signal);
        c.assign();
        EXPECT_EQ(spy.count(), 1) << c.name;
        c.assign();
        EXPECT_EQ(spy.count(), 1) << c.name << " again";
    }
    EXPECT_EQ(model.presentation(), DeckPresentation::fan);
    EXPECT_EQ(model.revealedCount(), 3);
    EXPECT_EQ(model.edge(), EdgeSide::left);
    EXPECT_EQ(model.visibleNotes(), notes);
    EXPECT_EQ(model.overflowCount(), 12);
    EXPECT_EQ(model.layout(), layout);

    // An equal copy of the layout and of the notes notifies nobody.
    QSignalSpy layoutSpy(&model, &DeckModel::layoutChanged);
    // A layout rebuilt from the same arguments compares equal to the stored one, so setLayout
    // compares by value rather than by identity.
    model.setLayout(DeckLayout::make({ 0, 0, 1440, 900 }, { 0, 0, 1440, 875 }, EdgeSide::right, 2, 2, 0, 150));
    EXPECT_EQ(layoutSpy.count(), 0);
    // Going back to the default layout is a real change and emits exactly once.
    model.setLayout(DeckLayout {});
    EXPECT_EQ(layoutSpy.count(), 1);
}

// Contents set together notify only for what differs, and only once all is stored.
TEST(DeckModelTest, ContentsSetTogetherNotifyAfterAllIsStored)
{
    DeckModel model;
    // Only edge, visibleNotes and layout differ from a new model's values. dashNotes and
    // revealedCount keep their defaults, so their signals must stay silent.
    DeckModel::Contents contents;
    contents.edge = EdgeSide::left;
    contents.visibleNotes = { note(QStringLiteral("One")) };
    contents.layout = DeckLayout::make({ 0, 0, 1440, 900 }, { 0, 0, 1440, 875 }, EdgeSide::left, 1, 1, 0, 150);

    QStringList seen;
    // The slots read the stored layout when each signal fires. "1 cards" in the edge and visible
    // entries shows that the layout was already stored, although layoutChanged is emitted last.
    QObject::connect(&model, &DeckModel::edgeChanged, &model,
        [&] { seen.append(QStringLiteral("edge %1 cards").arg(model.layout().cardFrames.size())); });
    QObject::connect(&model, &DeckModel::visibleNotesChanged, &model,
        [&] { seen.append(QStringLiteral("visible %1 cards").arg(model.layout().cardFrames.size())); });
    QObject::connect(&model, &DeckModel::layoutChanged, &model, [&] { seen.append(QStringLiteral("layout")); });
    QSignalSpy others(&model, &DeckModel::dashNotesChanged);
    QSignalSpy revealed(&model, &DeckModel::revealedCountChanged);

    model.setContents(contents);
    // Expected order: edge, then visible notes, then layout, each emitted once.
    EXPECT_EQ(seen,
        (QStringList { QStringLiteral("edge 1 cards"), QStringLiteral("visible 1 cards"), QStringLiteral("layout") }));
    EXPECT_EQ(others.count(), 0);
    EXPECT_EQ(revealed.count(), 0);

    // Setting identical contents a second time adds nothing to seen.
    model.setContents(contents);
    EXPECT_EQ(seen.size(), 3);
}

TEST(DeckModelTest, ANoteListDifferingInOneFieldOfOneNoteNotifies)
{
    DeckModel model;
    QList<Note> notes { note(QStringLiteral("One")), note(QStringLiteral("Two")) };
    model.setVisibleNotes(notes);
    model.setDashNotes(notes);
    QSignalSpy visible(&model, &DeckModel::visibleNotesChanged);
    QSignalSpy dashes(&model, &DeckModel::dashNotesChanged);

    // An equal copy of the list emits nothing. Changing the colour of the second note, the pinned
    // flag of the first, or the list's length each emits, so note equality covers those fields.
    QList<Note> copy = notes;
    model.setVisibleNotes(copy);
    EXPECT_EQ(visible.count(), 0);
    copy[1].color = NoteColor::blue;
    model.setVisibleNotes(copy);
    EXPECT_EQ(visible.count(), 1);
    copy = notes;
    copy[0].pinned = true;
    model.setDashNotes(copy);
    EXPECT_EQ(dashes.count(), 1);
    model.setDashNotes(notes.mid(0, 1));
    EXPECT_EQ(dashes.count(), 2);
}

// Stepping to 1 twice emits twice, while setRevealedCount stays silent for the value already held.
// The signal's first argument carries the new count.
TEST(DeckModelTest, AStaggerStepAlwaysNotifies)
{
    DeckModel model;
    QSignalSpy spy(&model, &DeckModel::revealedCountChanged);
    model.stepRevealedCount(1);
    model.stepRevealedCount(1);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 1);
    model.setRevealedCount(1);
    EXPECT_EQ(spy.count(), 2);
}

} // namespace
