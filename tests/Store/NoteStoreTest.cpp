#include "NoteStore.h"
#include "FakeSecretStore.h"
#include "ManualClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pindory;

namespace {

class NoteStoreTest : public ::testing::Test {
protected:
    FakeSecretStore secrets;
    ManualClock clock { 1'700'000'000.0 };
    NoteStore store { true, secrets, clock };
};

} // namespace

TEST_F(NoteStoreTest, CreatedNoteIsListedAndUpdatable)
{
    QSignalSpy changed(&store, &NoteStore::notesChanged);
    const Note created = store.createNote(NoteColor::blue, Rect { 1, 2, 280, 360 }, QStringLiteral("0"));
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(store.notes().size(), 1);
    EXPECT_EQ(store.notes()[0], created);
    clock.advance(1);
    store.updateBody(created.id, QStringLiteral("hello"));
    EXPECT_EQ(store.note(created.id)->body, QStringLiteral("hello"));
    EXPECT_EQ(store.note(created.id)->updatedAt, 1'700'000'001.0);
    EXPECT_EQ(changed.count(), 2);
}
