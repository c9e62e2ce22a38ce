#include "TerminationSignals.h"

#include "AppFixture.h"
#include "NotePanel.h"
#include "NoteWindowController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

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
    EXPECT_EQ(received, QList<int> { SIGTERM });
    for (QWidget* window : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(window->isVisible()) << window->metaObject()->className();
    }
}

using TerminationDuringOpeningTest = test::AppFixture;

// SIGTERM that arrives while a note whose body is one unbroken line of a
// million characters opens ends the program once the opening is done, which
// takes well under a second (it took minutes, and the signal waited). The
// bound is generous: only a return of that wait fails it.
TEST_F(TerminationDuringOpeningTest, SigtermWhileANoteWithAMillionCharacterLineOpensEndsTheProgram)
{
    TerminationSignals signals;
    ASSERT_TRUE(signals.isInstalled());
    QList<int> received;
    QObject::connect(&signals, &TerminationSignals::received, [&](int number) { received.append(number); });
    QString line(1'000'000, Qt::Uninitialized);
    for (qsizetype i = 0; i < line.size(); ++i) {
        line[i] = QLatin1Char(char('a' + i * 7 % 26));
    }
    const QUuid id = store->createNote(NoteColor::yellow, Rect { 100, 200, 280, 360 }, QStringLiteral("00000001")).id;
    store->updateBody(id, line);

    std::unique_ptr<NoteWindowController> controller;
    QElapsedTimer timer;
    QTimer::singleShot(0, [&] {
        timer.start();
        std::raise(SIGTERM);
        controller
            = std::make_unique<NoteWindowController>(id, store, settings, opener.get(), *screens, clock, workspace);
        controller->reveal();
        controller->window()->grab();
    });
    // Only a guard against a test run that never ends.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(120000);

    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_EQ(received, QList<int> { SIGTERM });
    ASSERT_TRUE(controller);
    EXPECT_EQ(store->note(id)->body, line);
}

} // namespace
} // namespace pindory
