/*
 * Backs LoginItemService::system() with a single XdgAutostartService that is made on the first
 * call and kept for the rest of the process.
 */
#include "LoginItemService.h"

#include "XdgAutostartService.h"

namespace pindory {

LoginItemService& LoginItemService::system()
{
    static XdgAutostartService service;
    return service;
}

} // namespace pindory
