#include "GlobalShortcutService.h"

#include "GlobalShortcutChoice.h"

namespace pindory {

GlobalShortcutService& GlobalShortcutService::system()
{
    // Decided once, at the first use.
    static const std::unique_ptr<GlobalShortcutService> service = GlobalShortcutChoice::makeForThisSession();
    return *service;
}

} // namespace pindory
