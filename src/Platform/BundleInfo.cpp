/*
 * Returns one compiled-in record of the bundle's identifier, names, version, build and download
 * page.
 */
#include "BundleInfo.h"

#include "BuildConfig.h"

namespace pindory {

const BundleInfo& BundleInfo::current()
{
    // This function-local static is built on first call and shared by every later caller.
    static const BundleInfo info {
        QStringLiteral(PINDORY_BUNDLE_IDENTIFIER),
        QStringLiteral(PINDORY_DISPLAY_NAME),
        QStringLiteral(PINDORY_NAME),
        QStringLiteral(PINDORY_SHORT_VERSION),
        QStringLiteral(PINDORY_BUILD),
        QStringLiteral(PINDORY_DOWNLOAD_PAGE),
    };
    return info;
}

} // namespace pindory
