#include "HeapReserve.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <vector>

using namespace pindory;

namespace {

constexpr std::size_t megabyte = std::size_t { 1 } << 20;

char* programBreak()
{
    return static_cast<char*>(sbrk(0));
}

} // namespace

TEST(HeapReserveTest, ASmallReserveLeavesTheHeapAsItIs)
{
    char* const before = programBreak();
    const HeapReserve reserve(HeapReserve::smallestReserve - 1);
    EXPECT_EQ(reserve.grownBy(), 0u);
    EXPECT_EQ(programBreak(), before);
}

TEST(HeapReserveTest, BlocksAllocatedWhileAReserveLivesComeFromItsOneGrowthAndStayWhenFreed)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer allocates outside the C library's heap";
#else
    const HeapReserve reserve(32 * megabyte);
    ASSERT_GE(reserve.grownBy(), 32 * megabyte);
    char* const grown = programBreak();
    // A large block too (the list of every note), not a mapping of its own.
    auto* const list = static_cast<char*>(std::malloc(4 * megabyte));
    EXPECT_GE(list, grown - reserve.grownBy());
    EXPECT_LT(list, grown);
    // 24 MiB in the pieces of a load, half of them freed on the way, as the
    // rows a load reads are.
    std::vector<void*> kept;
    for (std::size_t allocated = 0; allocated < 24 * megabyte; allocated += 2 * 2080) {
        kept.push_back(std::malloc(2080));
        std::free(std::malloc(2080));
    }
    EXPECT_EQ(programBreak(), grown);
    for (void* block : kept) {
        std::free(block);
    }
    std::free(list);
    EXPECT_EQ(programBreak(), grown);
#endif
}
