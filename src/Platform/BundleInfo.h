#pragma once

#include <QString>

namespace pindory {

// Facts about this build, compiled in from CMake.
struct BundleInfo {
    QString identifier; // also the secret-store service and the autostart file name
    QString displayName;
    QString name;
    QString shortVersion;
    QString build;
    QString downloadPage;

    static const BundleInfo& current();
};

} // namespace pindory
