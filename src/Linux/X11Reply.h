#pragma once

#include <cstdlib>
#include <memory>

namespace pindory {

// A reply of the X server: xcb allocates it with malloc and the caller frees it.
template <typename Reply> using X11Reply = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> X11Reply<Reply> x11Reply(Reply* reply)
{
    return X11Reply<Reply>(reply, &std::free);
}

} // namespace pindory
