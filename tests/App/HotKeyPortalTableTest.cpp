#include "GlobalShortcutChoice.h"
#include "HotKeyCenter.h"
#include "PortalGlobalShortcutService.h"
#include "ShortcutsSettingsPane.h"

#include <gtest/gtest.h>

using namespace pindory;

// What the desktop portal shows for each hot key agrees with the hot-key
// centre and the Shortcuts pane: the id the centre registers, the pane's title
// as the description, and the pane's keys as the preferred trigger.
TEST(HotKeyPortalTableTest, DescribesEachHotKeyAsTheShortcutsPaneDoes)
{
    struct HotKey {
        HotKeyCenter::HotKeyID id;
        quint32 keyCode;
    };
    const HotKey hotKeys[] = { { HotKeyCenter::HotKeyID::newNote, HotKeyCenter::keyCodeN },
        { HotKeyCenter::HotKeyID::allNotes, HotKeyCenter::keyCodeA },
        { HotKeyCenter::HotKeyID::archive, HotKeyCenter::keyCodeL } };
    const auto portal = GlobalShortcutChoice::portalShortcuts();
    const auto pane = ShortcutsSettingsPane::shortcuts();
    ASSERT_EQ(portal.size(), 3);
    ASSERT_EQ(pane.size(), 3);
    QStringList shortcutIds;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(portal[i].id, static_cast<quint32>(hotKeys[i].id)) << i;
        EXPECT_EQ(portal[i].description, pane[i].title) << i;
        // "CTRL+ALT+n" in the portal's notation is "Ctrl+Alt+N" on the pane.
        EXPECT_EQ(PortalGlobalShortcutService::trigger(hotKeys[i].keyCode, HotKeyCenter::modifiers).toUpper(),
            pane[i].keys.toUpper())
            << i;
        shortcutIds.append(portal[i].shortcutId);
    }
    shortcutIds.removeDuplicates();
    EXPECT_EQ(shortcutIds.size(), 3);
}
