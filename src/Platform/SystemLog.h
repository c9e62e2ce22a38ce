#pragma once

#include <QString>

namespace pindory {

// One-line messages to the system log (syslog) and stderr. Never pass note
// content or key material here.
class SystemLog {
public:
    // Where lines go instead of the system log.
    class Sink {
    public:
        virtual ~Sink() = default;
        virtual void write(const QString& line) = 0;
    };

    static void write(const QString& line);

    // Tests capture lines instead of writing them (the sink is not owned);
    // pass nullptr to restore.
    static void setSinkForTesting(Sink* sink);
};

} // namespace pindory
