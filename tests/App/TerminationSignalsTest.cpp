#include "TerminationSignals.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace pindory {
namespace {

// SIGTERM ends the event loop even while a modal notice that cannot be closed
// by the window manager (no Escape button) is up: the session ending waits for
// nobody's answer. The loop's end is what the application's termination runs
// after, so pending edits are still written.
TEST(TerminationSignalsTest, SigtermEndsTheProgramEvenWithAModalNoticeUp)
{
    TerminationSignals signals;
    ASSERT_TRUE(signals.isInstalled());
    QList<int> received;
    QObject::connect(&signals, &TerminationSignals::received, [&](int number) { received.append(number); });
    bool noticeReturned = false;
    QTimer::singleShot(0, [&] {
        QMessageBox box;
        box.setText(QStringLiteral("A notice"));
        box.addButton(QStringLiteral("Continue"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("More"), QMessageBox::ActionRole);
        // Delivered once the notice's own loop runs.
        QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        box.exec();
        noticeReturned = true;
    });
    // Only a guard against a test run that never ends.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(20000);

    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(noticeReturned);
    EXPECT_EQ(received, QList<int>{SIGTERM});
    for (QWidget* window : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(window->isVisible()) << window->metaObject()->className();
    }
}

} // namespace
} // namespace pindory
