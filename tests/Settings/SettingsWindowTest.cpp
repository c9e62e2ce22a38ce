/*
 * Tests the settings window's shape and its pane handling. The fixture only builds a
 * SettingsWindowController, and each test decides when to call present(). The tests cover the
 * window's title, sizes, flags, level, light palette and recentring on each present, and sidebar
 * clicks that switch panes and check exactly one row. They also check that the pane view survives
 * closing but is replaced when another pane is chosen, and that a confirmed reset in the Data pane
 * shows up in the settings. A non-fixture test checks the SettingsPanes tables, and a final test
 * samples screenshots of every pane at the default, tall and narrowest window sizes.
 */
#include "SettingsFixture.h"

#include "AboutSettingsPane.h"
#include "DataSettingsPane.h"
#include "DeckSettingsPane.h"
#include "GeneralSettingsPane.h"
#include "Screenshots.h"
#include "SettingsPane.h"
#include "SettingsPaneChrome.h"
#include "SettingsRootView.h"
#include "SettingsSidebar.h"
#include "SettingsSidebarRow.h"
#include "SettingsWindowController.h"
#include "ShortcutsSettingsPane.h"
#include "WindowLevels.h"

#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

using namespace pindory;

namespace {

// Fixture that builds the controller without showing the window, so each test starts from an
// unpresented window.
class SettingsWindowTest : public test::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        controller = std::make_unique<SettingsWindowController>(settings, workspace);
    }

    SettingsRootView* root() const { return controller->rootView(); }

    std::unique_ptr<SettingsWindowController> controller;
};

TEST_F(SettingsWindowTest, TheWindowIsAClosableResizableUtilityWindowAtLevel27)
{
    QWidget* window = controller->window();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Pindory Settings"));
    EXPECT_EQ(window->size(), QSize(720, 560));
    EXPECT_EQ(window->minimumSize(), QSize(640, 480));
    // The window level is read through WindowLevels and must be 27.
    EXPECT_EQ(WindowLevels::level(window), 27);
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    // Without delete-on-close, a closed window stays alive, so a later present() can show the same
    // window again.
    EXPECT_FALSE(window->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose));

    // Drawn light whatever the desktop's theme.
    EXPECT_GT(window->palette().color(QPalette::Window).lightness(), 200);
    EXPECT_LT(window->palette().color(QPalette::WindowText).lightness(), 60);

    // Opened centred, and centred again on every request wherever it was left.
    const QRect area = window->screen()->availableGeometry();
    controller->present();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    // Allows up to 2 pixels of combined x and y offset from the area's centre, to absorb rounding.
    EXPECT_LE((window->frameGeometry().center() - area.center()).manhattanLength(), 2);
    // Moved to the corner before closing, so the second present() must recentre it rather than
    // leave it where it was.
    window->move(area.topLeft());
    window->close();
    EXPECT_FALSE(window->isVisible());
    controller->present();
    EXPECT_TRUE(window->isVisible());
    EXPECT_LE((window->frameGeometry().center() - area.center()).manhattanLength(), 2);

    window->resize(300, 200);
    // A resize below the minimum is clamped to 640 by 480.
    EXPECT_EQ(window->size(), QSize(640, 480));
}

TEST_F(SettingsWindowTest, SidebarRowsSwitchPanesAndShowTheSelection)
{
    controller->present();
    QCoreApplication::processEvents();
    EXPECT_EQ(root()->pane(), SettingsPane::general);
    EXPECT_NE(qobject_cast<GeneralSettingsPane*>(root()->paneView()), nullptr);
    EXPECT_EQ(root()->sidebar()->width(), 176);
    EXPECT_EQ(root()->sidebar()->accessibleName(), QStringLiteral("Settings sections"));

    struct Case {
        SettingsPane pane;
        const char* className;
    };
    // The cases end on general, so the highlight comparison after the loop has general as the
    // selected row.
    const Case cases[] = {
        { SettingsPane::deck, "pindory::DeckSettingsPane" },
        { SettingsPane::shortcuts, "pindory::ShortcutsSettingsPane" },
        { SettingsPane::data, "pindory::DataSettingsPane" },
        { SettingsPane::about, "pindory::AboutSettingsPane" },
        { SettingsPane::general, "pindory::GeneralSettingsPane" },
    };
    for (const Case& c : cases) {
        SettingsSidebarRow* row = root()->sidebarRow(c.pane);
        // The empty space right of the title takes the click too.
        click(row, QPoint(row->width() - 4, row->height() / 2));
        EXPECT_EQ(root()->pane(), c.pane);
        // The class name carries the pindory namespace, so the full qualified name is compared.
        EXPECT_STREQ(root()->paneView()->metaObject()->className(), c.className);
        EXPECT_TRUE(root()->paneView()->isVisible());
        for (const SettingsPane other : SettingsPanes::allCases) {
            // Exactly one row is checked: the one for the pane just clicked.
            EXPECT_EQ(root()->sidebarRow(other)->isChecked(), other == c.pane);
        }
    }

    // The selected row has the faint highlight, the others none.
    SettingsSidebarRow* selected = root()->sidebarRow(SettingsPane::general);
    SettingsSidebarRow* other = root()->sidebarRow(SettingsPane::deck);
    // Both samples come from the same spot near the top right of the row, away from the title
    // text, so the only difference is the background.
    const QColor selectedBackground = selected->grab().toImage().pixelColor(selected->width() - 4, 4);
    const QColor otherBackground = other->grab().toImage().pixelColor(other->width() - 4, 4);
    EXPECT_LT(selectedBackground.lightness(), otherBackground.lightness());
}

TEST_F(SettingsWindowTest, ThePaneSurvivesClosingButItsOwnStateStartsAfresh)
{
    controller->present();
    click(root()->sidebarRow(SettingsPane::data));
    // QPointer becomes null if the widget is destroyed, which lets the test tell a kept view from
    // a replaced one.
    QPointer<QWidget> dataPane = root()->paneView();
    controller->window()->close();
    controller->present();
    EXPECT_EQ(root()->pane(), SettingsPane::data);
    // Closing and presenting again keeps both the chosen pane and the very same view object.
    EXPECT_EQ(root()->paneView(), dataPane.data());

    // Choosing the shown pane again keeps its view; another pane replaces it.
    click(root()->sidebarRow(SettingsPane::data));
    EXPECT_EQ(root()->paneView(), dataPane.data());
    click(root()->sidebarRow(SettingsPane::about));
    // Choosing another pane destroys the old view.
    EXPECT_TRUE(dataPane.isNull());
    click(root()->sidebarRow(SettingsPane::data));
    auto* fresh = qobject_cast<DataSettingsPane*>(root()->paneView());
    ASSERT_NE(fresh, nullptr);
    // The newly built Data pane does not carry over an unfinished reset confirmation.
    EXPECT_FALSE(fresh->isConfirmingReset());
}

TEST_F(SettingsWindowTest, APaneFollowsAResetMadeInAnother)
{
    // Setting the edge to left first means a reset is visible as the edge coming back to right.
    settings->setEdge(EdgeSide::left);
    controller->present();
    click(root()->sidebarRow(SettingsPane::data));
    auto* data = qobject_cast<DataSettingsPane*>(root()->paneView());
    ASSERT_NE(data, nullptr);
    struct : DataSettingsPane::ResetConfirmation {
        // Always confirms, so requestReset goes through without a prompt.
        bool confirmReset(QWidget*) override { return true; }
    } confirm;
    data->setResetConfirmation(&confirm);
    data->requestReset();
    // The reset's effect is checked after switching to a Deck view built after the reset.
    click(root()->sidebarRow(SettingsPane::deck));
    auto* deck = qobject_cast<DeckSettingsPane*>(root()->paneView());
    ASSERT_NE(deck, nullptr);
    // Right is the edge this test expects the reset to restore.
    EXPECT_EQ(settings->edge(), EdgeSide::right);
}

TEST(SettingsPaneTest, CasesNamesSymbolsAndTints)
{
    struct Case {
        SettingsPane pane;
        const char* raw;
        const char* title;
        const char* symbol;
        QColor tint;
    };
    const Case cases[] = {
        { SettingsPane::general, "general", "General", "gear", QColor::fromRgbF(0.557f, 0.557f, 0.576f) },
        { SettingsPane::deck, "deck", "Deck", "rectangle.stack", QColor::fromRgbF(0.204f, 0.78f, 0.349f) },
        { SettingsPane::shortcuts, "shortcuts", "Shortcuts", "keyboard", QColor::fromRgbF(0.0f, 0.478f, 1.0f) },
        { SettingsPane::data, "data", "Data", "cylinder.split.1x2", QColor::fromRgbF(0.686f, 0.322f, 0.871f) },
        { SettingsPane::about, "about", "About", "info.circle", QColor::fromRgbF(1.0f, 0.624f, 0.039f) },
    };
    int index = 0;
    for (const Case& c : cases) {
        // The table's order must match SettingsPanes::allCases exactly, so the index walks both
        // together.
        EXPECT_EQ(SettingsPanes::allCases.at(std::size_t(index++)), c.pane);
        EXPECT_EQ(SettingsPanes::rawValue(c.pane), QLatin1String(c.raw));
        EXPECT_EQ(SettingsPanes::fromRawValue(QLatin1String(c.raw)), c.pane);
        EXPECT_EQ(SettingsPanes::title(c.pane), QLatin1String(c.title));
        EXPECT_EQ(SettingsPanes::symbolName(c.pane), QLatin1String(c.symbol));
        // Tints are compared as exact QColor values.
        EXPECT_EQ(SettingsPanes::iconTint(c.pane), c.tint);
    }
    // Raw values are matched exactly: the title spelling "General" and an empty string both give
    // no pane.
    EXPECT_FALSE(SettingsPanes::fromRawValue(QStringLiteral("General")).has_value());
    EXPECT_FALSE(SettingsPanes::fromRawValue(QString()).has_value());
}

TEST_F(SettingsWindowTest, ScreenshotsOfEveryPane)
{
    // A fixed serif font name makes the General pane's font tiles render the same in every run.
    settings->setFontName(QStringLiteral("system-serif"));
    QWidget* window = controller->window();
    controller->present();
    QCoreApplication::processEvents();
    // The sidebar rows lie 30 points apart from y = 22; the chosen one is the darker.
    int row = 0;
    for (const SettingsPane pane : SettingsPanes::allCases) {
        root()->setPane(pane);
        QCoreApplication::processEvents();
        const QImage picture(test::saveScreenshot(window, QStringLiteral("settings-") + SettingsPanes::rawValue(pane)));
        ASSERT_FALSE(picture.isNull());
        for (int other = 0; other < 5; ++other) {
            if (other != row) {
                // Sidebar rows are sampled at x = 150 and y = 22 + 30 × row, so the third row (row
                // 2) is read at y = 82. The chosen row must be darker than each of the other four.
                EXPECT_LT(qGray(picture.pixel(150, 22 + 30 * row)), qGray(picture.pixel(150, 22 + 30 * other)))
                    << SettingsPanes::rawValue(pane).toStdString() << " against row " << other;
            }
        }
        ++row;
    }
    // Exactly five panes were shown.
    EXPECT_EQ(row, 5);
    // The whole of the longer panes, in a taller window: nothing to scroll, and the window's
    // foot is plain background below the last section.
    window->resize(720, 1000);
    // Only General and Deck are checked at the taller size.
    for (const SettingsPane pane : { SettingsPane::general, SettingsPane::deck }) {
        root()->setPane(pane);
        QCoreApplication::processEvents();
        const QImage tall(test::saveScreenshot(
            window, QStringLiteral("settings-") + SettingsPanes::rawValue(pane) + QStringLiteral("-tall")));
        auto* chrome = qobject_cast<SettingsPaneChrome*>(root()->paneView());
        ASSERT_NE(chrome, nullptr);
        // A vertical scroll range of 0 means the whole form fits in the 1000-point-tall window.
        EXPECT_EQ(chrome->form()->verticalScrollBar()->maximum(), 0) << SettingsPanes::rawValue(pane).toStdString();
        const QRgb foot = tall.pixel(450, 990);
        for (int x = 200; x < 700; x += 10) {
            // Points every 10 pixels from x = 200 to 690, sampled at y = 985, must equal the foot
            // colour read at (450, 990), so nothing is drawn there.
            EXPECT_EQ(tall.pixel(x, 985), foot) << SettingsPanes::rawValue(pane).toStdString() << " at " << x;
        }
    }
    // The narrowest window: the About text wraps inside the window, nothing reaches its right edge.
    window->resize(640, 480);
    root()->setPane(SettingsPane::about);
    QCoreApplication::processEvents();
    const QImage narrow(test::saveScreenshot(window, QStringLiteral("settings-about-narrow")));
    auto* about = qobject_cast<SettingsPaneChrome*>(root()->paneView());
    ASSERT_NE(about, nullptr);
    // A horizontal scroll range of 0 means the About text wraps within the width instead of
    // scrolling.
    EXPECT_EQ(about->form()->horizontalScrollBar()->maximum(), 0);
    // x = 636 is 4 pixels in from the right edge of the 640-wide window, and every fourth row
    // there must match the colour at y = 470.
    const QRgb edge = narrow.pixel(636, 470);
    for (int y = 0; y < 480; y += 4) {
        EXPECT_EQ(narrow.pixel(636, y), edge) << "at " << y;
    }
}

} // namespace
