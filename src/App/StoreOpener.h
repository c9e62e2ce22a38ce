#pragma once

#include <memory>

namespace pindory {

class NoteStore;

// Opens the note store the shell works on. This one opens the user's database
// with its key in the desktop's keyring; tests derive one that hands over a
// store of their own, or fails as they need.
class StoreOpener {
public:
    virtual ~StoreOpener() = default;

    // Opens the store; throws when it cannot.
    virtual std::shared_ptr<NoteStore> open();

    // The desktop's opener.
    static StoreOpener& system();
};

} // namespace pindory
