/*
 * Opens the user's note store from the database file, one keyring store shared by every open, and
 * the system clock.
 */
#include "StoreOpener.h"

#include "Clock.h"
#include "LibsecretStore.h"
#include "NoteStore.h"
#include "PindoryDatabase.h"

namespace pindory {

std::shared_ptr<NoteStore> StoreOpener::open()
{
    // A function-local static: it is built on the first open and outlives every store.
    static LibsecretStore secrets;
    return std::make_shared<NoteStore>(PindoryDatabase::filePath(), secrets, Clock::system());
}

StoreOpener& StoreOpener::system()
{
    static StoreOpener opener;
    return opener;
}

} // namespace pindory
