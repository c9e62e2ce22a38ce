#pragma once

#include "SystemLog.h"

#include <QStringList>

namespace pindory {

// Collects the lines written to the system log into a list, while installed
// with SystemLog::setSinkForTesting.
class LogCapture : public SystemLog::Sink {
public:
    explicit LogCapture(QStringList& lines)
        : m_lines(lines)
    {
    }

    void write(const QString& line) override { m_lines.append(line); }

private:
    QStringList& m_lines;
};

} // namespace pindory
