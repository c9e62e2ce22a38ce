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
// The heap is the C library's main arena: its growth step (M_TOP_PAD) is the
// size asked for while the reserve lives, so that memory freed during the load
// stays in the heap, and the usual step again once the reserve is gone.
class HeapReserve {
public:
    // The smallest reserve worth the trouble.
    static constexpr std::size_t hugePageSize = std::size_t { 2 } << 20;
    static constexpr std::size_t smallestReserve = 4 * hugePageSize;
    // The C library's own growth step.
    static constexpr int usualTopPad = 128 * 1024;

    explicit HeapReserve(std::size_t bytes);
    ~HeapReserve();
    HeapReserve(const HeapReserve&) = delete;
    HeapReserve& operator=(const HeapReserve&) = delete;

    // The bytes by which the heap grew for this reserve (0 when it did not).
    std::size_t grownBy() const { return m_grownBy; }

    // Asks for huge pages over the whole huge pages inside [data, data + bytes)
    // that nothing has touched yet (a large block of its own).
    static void preferHugePages(void* data, std::size_t bytes);

private:
    std::size_t m_grownBy = 0;
    bool m_padChanged = false;
};

} // namespace pindory
