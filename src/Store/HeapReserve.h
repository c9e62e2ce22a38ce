#pragma once

#include <cstddef>

namespace pindory {

// Room on the heap for a load that is about to allocate many megabytes in
// small pieces (the texts of every note). Touching fresh memory one 4 KiB page
// at a time costs a page fault per page, which for tens of thousands of notes
// outweighs the reading itself; while a reserve lives, the heap has grown once
// by the size asked for, and that memory is backed by huge pages where the
// kernel offers them on request. Below a few huge pages it does nothing.
//
// The heap is the C library's main arena: while the reserve lives, its growth
// step (M_TOP_PAD) is the size asked for, so that memory freed during the load
// stays in the heap, and blocks up to 32 MiB come from the heap instead of
// mappings of their own (M_MMAP_THRESHOLD); once it is gone, both are the C
// library's first values again (which ends its own adjustment of the second).
class HeapReserve {
public:
    static constexpr std::size_t hugePageSize = std::size_t { 2 } << 20;
    // The smallest reserve worth the trouble.
    static constexpr std::size_t smallestReserve = 4 * hugePageSize;
    // The C library's own growth step, and the size from which it maps a
    // block on its own.
    static constexpr int usualTopPad = 128 * 1024;
    static constexpr int usualMmapThreshold = 128 * 1024;
    // The largest block taken from the heap while a reserve lives (the C
    // library's limit).
    static constexpr int largestHeapBlock = 32 * 1024 * 1024;

    explicit HeapReserve(std::size_t bytes);
    ~HeapReserve();
    HeapReserve(const HeapReserve&) = delete;
    HeapReserve& operator=(const HeapReserve&) = delete;

    // The bytes by which the heap grew for this reserve (0 when it did not).
    std::size_t grownBy() const { return m_grownBy; }

private:
    std::size_t m_grownBy = 0;
    bool m_padChanged = false;
};

} // namespace pindory
