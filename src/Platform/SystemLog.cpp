#include "SystemLog.h"

#include <syslog.h>

#include <cstdio>
#include <utility>

namespace pindory {

namespace {
std::function<void(const QString&)>& sink()
{
    static std::function<void(const QString&)> s;
    return s;
}
} // namespace

void SystemLog::write(const QString& line)
{
    if (sink()) {
        sink()(line);
        return;
    }
    const QByteArray utf8 = line.toUtf8();
    syslog(LOG_USER | LOG_ERR, "%s", utf8.constData());
    std::fprintf(stderr, "%s\n", utf8.constData());
}

void SystemLog::setSinkForTesting(std::function<void(const QString&)> s)
{
    sink() = std::move(s);
}

} // namespace pindory
