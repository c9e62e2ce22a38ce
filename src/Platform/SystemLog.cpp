/*
 * Writes each line to syslog as an error and to stderr, unless a test sink is set; the sink then
 * takes the line alone.
 */
#include "SystemLog.h"

#include <syslog.h>

#include <cstdio>

namespace pindory {

namespace {
SystemLog::Sink* sink = nullptr;
} // namespace

void SystemLog::write(const QString& line)
{
    if (sink) {
        sink->write(line);
        return;
    }
    const QByteArray utf8 = line.toUtf8();
    // The line goes through "%s", so a % in it is not read as a format directive.
    syslog(LOG_USER | LOG_ERR, "%s", utf8.constData());
    std::fprintf(stderr, "%s\n", utf8.constData());
}

void SystemLog::setSinkForTesting(Sink* s)
{
    sink = s;
}

} // namespace pindory
