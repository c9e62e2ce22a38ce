#include "MenuShortcuts.h"

#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace pindory {
namespace {

// An open menu with a Ctrl+Q row, a disabled Ctrl+W row and a Ctrl+Alt+E row
// in a submenu, each counting its triggers.
class MenuShortcutsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        quit = add(&menu, Qt::CTRL | Qt::Key_Q);
        disabled = add(&menu, Qt::CTRL | Qt::Key_W);
        disabled->setEnabled(false);
        QMenu* sub = menu.addMenu(QStringLiteral("More"));
        nested = add(sub, Qt::CTRL | Qt::ALT | Qt::Key_E);
        plain = add(&menu, Qt::Key_P);
        MenuShortcuts::install(&menu);
        menu.popup(QPoint(10, 10));
    }

    QAction* add(QMenu* target, QKeyCombination keys)
    {
        QAction* action = target->addAction(QKeySequence(keys).toString());
        action->setShortcut(QKeySequence(keys));
        QObject::connect(action, &QAction::triggered, [this, action] { triggered.append(action); });
        return action;
    }

    QMenu menu;
    QAction* quit = nullptr;
    QAction* disabled = nullptr;
    QAction* nested = nullptr;
    QAction* plain = nullptr;
    QList<QAction*> triggered;
};

TEST_F(MenuShortcutsTest, AShownShortcutTriggersItsRowAndClosesTheMenu)
{
    QTest::keyClick(&menu, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(triggered, QList<QAction*> { quit });
    EXPECT_FALSE(menu.isVisible());

    menu.popup(QPoint(10, 10));
    QTest::keyClick(&menu, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(triggered, (QList<QAction*> { quit, nested }));
}

TEST_F(MenuShortcutsTest, DisabledRowsAndKeysWithoutCtrlAltOrMetaAreLeftToTheMenu)
{
    QTest::keyClick(&menu, Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(&menu, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(triggered.isEmpty());
    EXPECT_TRUE(menu.isVisible());
    // A plain key stays the menu's own (its mnemonics and arrows), even where a row has it.
    QTest::keyClick(&menu, Qt::Key_P);
    EXPECT_TRUE(triggered.isEmpty());
}

} // namespace
} // namespace pindory
