#pragma once

#include <QString>

#include <functional>

namespace pindory {

// One-line messages to the system log (syslog) and stderr. Never pass note
// content or key material here.
class SystemLog {
public:
    static void write(const QString& line);

    // Tests capture lines instead of writing them; pass nullptr to restore.
    static void setSinkForTesting(std::function<void(const QString&)> sink);
};

} // namespace pindory
