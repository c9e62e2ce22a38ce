#include "HeapReserve.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace pindory {

namespace {

// Blocks small enough never to be mapped on their own: they come from the
// top of the heap, and a request larger than what is left there grows it.
constexpr std::size_t probeSize = 64 * 1024;

char* programBreak()
{
    return static_cast<char*>(sbrk(0));
}

// Asks for huge pages over the whole huge pages inside [data, data + bytes).
void preferHugePages(void* data, std::size_t bytes)
{
    constexpr std::size_t hugePageSize = HeapReserve::hugePageSize;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t from = (start + hugePageSize - 1) & ~(hugePageSize - 1);
    const std::uintptr_t to = (start + bytes) & ~(hugePageSize - 1);
    if (to > from) {
        // Only a request: without transparent huge pages the pages stay small.
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    }
}

} // namespace

HeapReserve::HeapReserve(std::size_t bytes)
{
    if (bytes < smallestReserve || bytes > static_cast<std::size_t>(INT32_MAX) - hugePageSize) {
        return;
    }
    if (mallopt(M_TOP_PAD, static_cast<int>(bytes)) != 1) {
        return;
    }
    m_padChanged = true;
    // Large blocks (a list of every note) come from the reserve too, instead
    // of a mapping of their own that is touched one small page at a time.
    mallopt(M_MMAP_THRESHOLD, largestHeapBlock);
    // The heap grows by the pad and the request at the next allocation that
    // the free memory already in it cannot hold.
    // Probes taken from free blocks inside it come first; each takes a
    // probe's size of the free memory, so this many reach the top.
    const std::size_t probeLimit = mallinfo2().fordblks / probeSize + 2;
    char* const before = programBreak();
    std::vector<void*> probes;
    probes.reserve(probeLimit);
    while (programBreak() == before && probes.size() < probeLimit) {
        void* probe = std::malloc(probeSize);
        if (!probe) {
            break;
        }
        probes.push_back(probe);
    }
    char* const after = programBreak();
    // Back into the heap; its top keeps the pad.
    for (auto it = probes.rbegin(); it != probes.rend(); ++it) {
        std::free(*it);
    }
    if (after > before) {
        m_grownBy = static_cast<std::size_t>(after - before);
        preferHugePages(before, m_grownBy);
    }
}

HeapReserve::~HeapReserve()
{
    if (m_padChanged) {
        mallopt(M_TOP_PAD, usualTopPad);
        mallopt(M_MMAP_THRESHOLD, usualMmapThreshold);
    }
}

} // namespace pindory
