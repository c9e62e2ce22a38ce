#include "EventRouter.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>

using namespace pindory;

namespace {

// Allocations counted while a test asks for it (this test program's own
// operator new).
bool countingAllocations = false;
int allocations = 0;

} // namespace

void* operator new(std::size_t size)
{
    if (countingAllocations) {
        ++allocations;
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

// The nothrow form too (the standard library's temporary buffers use it), so
// that every form of new this program calls pairs with the delete below.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (countingAllocations) {
        ++allocations;
    }
    return std::malloc(size == 0 ? 1 : size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

// Two windows, each with a text field, and a log of which handler saw a key.
struct Windows {
    QWidget first;
    QWidget second;
    QLineEdit* firstField = new QLineEdit(&first);
    QLineEdit* secondField = new QLineEdit(&second);
    QStringList log;

    EventRouter::Handler logger(const QString& name, bool consume)
    {
        return [this, name, consume](QObject*, QEvent* event) {
            if (event->type() != QEvent::KeyPress) {
                return false;
            }
            log << name;
            return consume;
        };
    }
};

} // namespace

TEST(EventRouterTest, HandsKeysToTheWindowTheyAreForAndTheHighestPriorityFirst)
{
    Windows windows;
    QObject firstWindowOwner;
    QObject toastOwner;
    QObject secondWindowOwner;
    QObject observer;
    auto* toast = new QWidget(&windows.first);
    EventRouter::shared().add(&firstWindowOwner, &windows.first, EventRouter::windowPriority,
        windows.logger(QStringLiteral("first window"), true));
    EventRouter::shared().add(
        &toastOwner, toast, EventRouter::toastPriority, windows.logger(QStringLiteral("toast"), false));
    EventRouter::shared().add(&secondWindowOwner, &windows.second, EventRouter::windowPriority,
        windows.logger(QStringLiteral("second window"), false));
    EventRouter::shared().add(
        &observer, nullptr, EventRouter::windowPriority, windows.logger(QStringLiteral("observer"), false));

    // The toast goes first although it registered later than its window; the
    // window consumes the key, so the field never sees it.
    QTest::keyClick(windows.firstField, Qt::Key_A);
    EXPECT_EQ(windows.log,
        (QStringList { QStringLiteral("toast"), QStringLiteral("observer"), QStringLiteral("first window") }));
    EXPECT_TRUE(windows.firstField->text().isEmpty());

    // Nobody consumes a key of the second window: the field types it, and the
    // handlers of the first window never hear of it.
    windows.log.clear();
    QTest::keyClick(windows.secondField, Qt::Key_B);
    EXPECT_TRUE(windows.log.contains(QStringLiteral("second window")));
    EXPECT_FALSE(windows.log.contains(QStringLiteral("first window")));
    EXPECT_FALSE(windows.log.contains(QStringLiteral("toast")));
    EXPECT_EQ(windows.secondField->text(), QStringLiteral("b"));
}

TEST(EventRouterTest, ARegistrationEndsWithItsOwnerOrOnRemoval)
{
    Windows windows;
    auto owner = std::make_unique<QObject>();
    QObject other;
    EventRouter::shared().add(
        owner.get(), &windows.first, EventRouter::windowPriority, windows.logger(QStringLiteral("gone"), true));
    EventRouter::shared().add(
        &other, &windows.first, EventRouter::windowPriority, windows.logger(QStringLiteral("removed"), true));
    owner.reset();
    EventRouter::shared().remove(&other);

    QTest::keyClick(windows.firstField, Qt::Key_A);
    EXPECT_TRUE(windows.log.isEmpty());
    EXPECT_EQ(windows.firstField->text(), QStringLiteral("a"));
}

TEST(EventRouterTest, AHandlerMayRemoveItselfAndOthersWhileAnEventPasses)
{
    Windows windows;
    QObject first;
    QObject second;
    int secondCalls = 0;
    EventRouter::shared().add(&second, &windows.first, EventRouter::windowPriority, [&](QObject*, QEvent* event) {
        secondCalls += event->type() == QEvent::KeyPress ? 1 : 0;
        return false;
    });
    // Registered last, so asked first: it removes both registrations.
    EventRouter::shared().add(&first, &windows.first, EventRouter::windowPriority, [&](QObject*, QEvent* event) {
        if (event->type() == QEvent::KeyPress) {
            EventRouter::shared().remove(&first);
            EventRouter::shared().remove(&second);
        }
        return false;
    });

    QTest::keyClick(windows.firstField, Qt::Key_A);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(windows.firstField->text(), QStringLiteral("a"));
}

// Every event of every widget of the program passes the router, so passing
// one on allocates nothing, whatever is registered.
TEST(EventRouterTest, PassingAnEventOnAllocatesNothing)
{
    Windows windows;
    QObject window;
    QObject toast;
    QObject observer;
    int calls = 0;
    auto handler = [&calls](QObject*, QEvent*) {
        ++calls;
        return false;
    };
    EventRouter::shared().add(&window, &windows.first, EventRouter::windowPriority, handler);
    EventRouter::shared().add(&toast, &windows.first, EventRouter::toastPriority, handler);
    EventRouter::shared().add(&observer, nullptr, EventRouter::windowPriority, handler);
    QEvent event(QEvent::Enter);

    allocations = 0;
    countingAllocations = true;
    for (int round = 0; round < 10; ++round) {
        EventRouter::shared().eventFilter(windows.firstField, &event);
        EventRouter::shared().eventFilter(windows.secondField, &event);
    }
    countingAllocations = false;
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(calls, 40);
}
