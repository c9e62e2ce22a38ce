#include "CryptoBox.h"
#include "FakeSecretStore.h"
#include "ManualClock.h"
#include "NoteRecord.h"
#include "NoteStore.h"
#include "PindoryDatabase.h"
#include "StoreTestSupport.h"

#include <SQLiteCpp/Transaction.h>

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>

using namespace pindory;

// The store leaves the C library's allocator as it found it: opening many
// notes changes nothing about how later blocks are allocated.

namespace {

constexpr std::size_t mebibyte = std::size_t { 1 } << 20;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitizer = true;
#else
constexpr bool addressSanitizer = false;
#endif

// Whether a block of 1 MiB gets a mapping of its own. The C library maps the
// first block of that size, and once that block is freed it takes later ones
// from the heap (it raises its threshold to the size freed); so one is
// allocated and freed first. Volatile, so that no call is optimised away.
bool aMebibyteIsMappedOnItsOwn()
{
    void* volatile first = std::malloc(mebibyte);
    std::free(first);
    const std::size_t mappedBefore = mallinfo2().hblks;
    void* volatile second = std::malloc(mebibyte);
    const bool mapped = mallinfo2().hblks > mappedBefore;
    std::free(second);
    return mapped;
}

void writeNotes(const QString& path, SecretStore& secrets, int count)
{
    const CryptoBox crypto(secrets);
    auto database = PindoryDatabase::open(path);
    SQLite::Transaction transaction(database->connection());
    for (int i = 0; i < count; ++i) {
        Note note;
        note.id = QUuid::createUuid();
        note.title = QStringLiteral("Note %1").arg(i);
        note.body = QStringLiteral("line %1 of a note body\n").arg(i).repeated(20);
        note.tags = { QStringLiteral("work") };
        note.sortOrder = -i;
        note.frame = Rect { 100, 200, 280, 360 };
        note.displayID = QStringLiteral("0");
        note.createdAt = 1'700'000'000.0 + i;
        note.updatedAt = note.createdAt;
        NoteRecord::fromNote(note, crypto).save(database->connection());
    }
    transaction.commit();
}

} // namespace

TEST(NoteStoreHeap, AfterOpeningFiftyThousandNotesALargeBlockIsAllocatedAsWithoutTheStore)
{
    if (addressSanitizer) {
        GTEST_SKIP() << "the address sanitizer has an allocator of its own";
    }
    constexpr int count = 50'000;
    test::TemporaryDataHome home;
    FakeSecretStore secrets;
    ManualClock clock { 1'700'000'000.0 };
    writeNotes(home.databasePath(), secrets, count);
    const bool withoutTheStore = aMebibyteIsMappedOnItsOwn();

    // While the notes fill the heap, so that a new block comes from its top
    // or from a mapping.
    const NoteStore store(home.databasePath(), secrets, clock);
    ASSERT_EQ(store.notes().size(), count);
    EXPECT_EQ(aMebibyteIsMappedOnItsOwn(), withoutTheStore);
}
