#include "SettingsFixture.h"

#include "AboutSettingsPane.h"
#include "DataSettingsPane.h"
#include "DeckSettingsPane.h"
#include "GeneralSettingsPane.h"
#include "Screenshots.h"
#include "SettingsPane.h"
#include "SettingsRootView.h"
#include "SettingsSidebarRow.h"
#include "SettingsWindowController.h"
#include "ShortcutsSettingsPane.h"
#include "WindowLevels.h"

#include <QPointer>

using namespace pindory;

namespace {

class SettingsWindowTest : public test::SettingsFixture {};

TEST_F(SettingsWindowTest, ScreenshotsOfEveryPane)
{
    SettingsWindowController controller(settings, workspace);
    QWidget* window = controller.window();
    window->show();
    QCoreApplication::processEvents();
    for (const SettingsPane pane : SettingsPanes::allCases) {
        controller.rootView()->setPane(pane);
        QCoreApplication::processEvents();
        test::saveScreenshot(window, QStringLiteral("settings-") + SettingsPanes::rawValue(pane));
    }
}

} // namespace
