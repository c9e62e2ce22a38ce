#pragma once

#include <QObject>

class QSocketNotifier;

namespace pindory {

// Turns SIGTERM, SIGINT and SIGHUP (the session ending, Ctrl+C in a terminal)
// into the end of the event loop (and of any modal loop within it), so that
// the normal termination runs and pending edits are written. The signal handler only writes one byte to a
// socket; the quit happens on the main thread. One instance per process.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    bool isInstalled() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace pindory
