#pragma once

#include "AppSettings.h"
#include "FakeLoginItemService.h"
#include "FakeSecretStore.h"
#include "FakeWorkspace.h"
#include "ManualClock.h"
#include "NoteStore.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace pindory::test {

// An in-memory store with its preferences, and the platform fakes the panes use.
class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_shared<NoteStore>(NoteStore::inMemory, secrets, clock);
        settings = std::make_shared<AppSettings>(store, loginItems);
    }

    // The stored text of a preference row.
    QString row(const char* key) const { return store->setting(QString::fromLatin1(key)).value_or(QString()); }

    // Lays a widget out at a size and shows it, as the window would.
    static void showAt(QWidget& widget, QSize size)
    {
        widget.resize(size);
        widget.show();
        QCoreApplication::processEvents();
    }

    static void click(QWidget* widget, QPoint at = {})
    {
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at.isNull() ? widget->rect().center() : at);
    }

    FakeSecretStore secrets;
    ManualClock clock;
    FakeLoginItemService loginItems;
    FakeWorkspace workspace;
    std::shared_ptr<NoteStore> store;
    std::shared_ptr<AppSettings> settings;
};

} // namespace pindory::test
