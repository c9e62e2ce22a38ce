#pragma once

namespace pindory {

// A piece of work scheduled once on the main thread. Destroying the handle
// cancels the work, so an owner that keeps its task in a std::unique_ptr never
// sees it run after the owner is gone; assigning a new task cancels the old one.
class DelayedTask {
public:
    virtual ~DelayedTask() = default;
    virtual void cancel() = 0;
    // True until the work has run or was cancelled.
    virtual bool isPending() const = 0;
};

} // namespace pindory
