/*
 * Tests the general settings pane: its three labelled switches, the text-size picker, the
 * font-face tile grid and the panel-name switch, which depends on a status item. The fixture
 * builds a pane over fresh in-memory settings and shows it at 544 x 900. Two tests build their own
 * pane with a FakeStatusItem as the second argument. Each control is checked both ways: a click
 * writes AppSettings and its stored row, and a setter call moves the control. The launch-at-login
 * switch also reaches the fake login-item service, whose recorded calls and forced failure show
 * what the pane asked for.
 */
#include "SettingsFixture.h"

#include "FakeStatusItem.h"
#include "GeneralSettingsPane.h"
#include "SettingsFontTile.h"
#include "SettingsLabeledToggle.h"
#include "SettingsSegmentedPicker.h"
#include "SettingsSwitch.h"

#include <QLabel>

using namespace pindory;
using pindory::test::SettingsFixture;

namespace {

// Builds and shows one pane per test after the base SetUp has created the settings it reads.
class GeneralSettingsPaneTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        pane = std::make_unique<GeneralSettingsPane>(settings);
        showAt(*pane, QSize(544, 900));
    }

    // Lists the checked tiles in allCases order, so a test can assert that exactly one face is
    // selected.
    QList<SettingsFontFace> selectedFaces() const
    {
        QList<SettingsFontFace> selected;
        for (const SettingsFontFace face : SettingsFontFaces::allCases) {
            if (pane->fontTile(face)->isChecked()) {
                selected.append(face);
            }
        }
        return selected;
    }

    std::unique_ptr<GeneralSettingsPane> pane;
};

TEST_F(GeneralSettingsPaneTest, TogglesWriteTheirPreferenceAndFollowOutsideChanges)
{
    // Pairs each switch getter on the pane with its reader and writer on AppSettings, so one loop
    // covers all three switches through member pointers.
    struct Case {
        const char* key;
        SettingsLabeledToggle* (GeneralSettingsPane::*toggle)() const;
        bool (AppSettings::*read)() const;
        void (AppSettings::*write)(bool);
        QString title;
    };
    const Case cases[] = {
        { "launchAtLogin", &GeneralSettingsPane::launchAtLoginToggle, &AppSettings::launchAtLogin,
            &AppSettings::setLaunchAtLogin, QStringLiteral("Launch at Login") },
        { "showMenuBarTitle", &GeneralSettingsPane::menuBarTitleToggle, &AppSettings::showMenuBarTitle,
            &AppSettings::setShowMenuBarTitle, QStringLiteral("Show name in the panel") },
        { "showSavedLabel", &GeneralSettingsPane::savedLabelToggle, &AppSettings::showSavedLabel,
            &AppSettings::setShowSavedLabel, QStringLiteral("Show “Saved • now”") },
    };
    for (const Case& c : cases) {
        SettingsLabeledToggle* toggle = (pane.get()->*c.toggle)();
        EXPECT_EQ(toggle->titleLabel()->text(), c.title);
        // The starting value is read rather than assumed, because the switches do not all start
        // the same way.
        const bool before = (settings.get()->*c.read)();
        EXPECT_EQ(toggle->toggle()->isChecked(), before) << c.key;

        click(toggle->toggle());
        EXPECT_EQ((settings.get()->*c.read)(), !before) << c.key;
        // The row records the new value, the opposite of the starting one.
        EXPECT_EQ(row(c.key), before ? QStringLiteral("0") : QStringLiteral("1")) << c.key;
        EXPECT_EQ(toggle->toggle()->isChecked(), !before) << c.key;

        (settings.get()->*c.write)(before);
        EXPECT_EQ(toggle->toggle()->isChecked(), before) << c.key;
    }
    // Only launch-at-login reaches the service: the click registers and the write-back of false
    // unregisters, and the other two switches add no calls.
    EXPECT_EQ(loginItems.changeCalls(), (QStringList { QStringLiteral("register"), QStringLiteral("unregister") }));
}

TEST_F(GeneralSettingsPaneTest, ARefusedLoginItemShowsTheSwitchOffWhileTheRowKeepsTheWish)
{
    // With registering forced to fail, the row still records "1", but the setting reads false and
    // the switch shows off.
    loginItems.failRegister = true;
    SettingsSwitch* launch = pane->launchAtLoginToggle()->toggle();
    click(launch);
    EXPECT_EQ(row("launchAtLogin"), QStringLiteral("1"));
    EXPECT_FALSE(settings->launchAtLogin());
    EXPECT_FALSE(launch->isChecked());
}

TEST_F(GeneralSettingsPaneTest, TextSizeSegmentsShowAndAssignTheChoices)
{
    SettingsSegmentedPicker* picker = pane->textSizePicker();
    EXPECT_EQ(picker->segments(),
        (QStringList { QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("18"),
            QStringLiteral("24") }));
    EXPECT_EQ(picker->accessibleName(), QStringLiteral("Text size"));
    // Index 2 is the "14" segment.
    EXPECT_EQ(picker->currentIndex(), 2);

    click(picker, picker->segmentRect(3).center());
    EXPECT_EQ(settings->textSize(), 18);
    EXPECT_EQ(row("textSize"), QStringLiteral("18"));
    EXPECT_EQ(picker->currentIndex(), 3);

    settings->setTextSize(10);
    EXPECT_EQ(picker->currentIndex(), 0);
    // A size that is none of the choices selects no segment.
    settings->setTextSize(13.5);
    EXPECT_EQ(picker->currentIndex(), -1);
    // textSizeCaption drops the fraction instead of rounding: 13.9 gives "13".
    EXPECT_EQ(GeneralSettingsPane::textSizeCaption(13.9), QStringLiteral("13"));
}

TEST_F(GeneralSettingsPaneTest, FaceGridHasTwoEqualColumnsInFaceOrder)
{
    // Maps a position in allCases to its tile, so 0 and 1 form the first row and 2 and 3 the
    // second.
    const auto tile = [this](int index) { return pane->fontTile(SettingsFontFaces::allCases.at(std::size_t(index))); };
    const QStringList names = { QStringLiteral("Rounded"), QStringLiteral("System"), QStringLiteral("Serif"),
        QStringLiteral("Monospaced") };
    for (int index = 0; index < 4; ++index) {
        EXPECT_EQ(tile(index)->accessibleName(), names.at(index));
    }
    EXPECT_EQ(tile(0)->y(), tile(1)->y());
    EXPECT_EQ(tile(2)->y(), tile(3)->y());
    EXPECT_GT(tile(2)->y(), tile(0)->y());
    EXPECT_LT(tile(0)->x(), tile(1)->x());
    EXPECT_EQ(tile(0)->x(), tile(2)->x());
    // The two column widths may differ by at most one pixel.
    EXPECT_NEAR(tile(0)->width(), tile(1)->width(), 1);
    EXPECT_EQ(tile(0)->width(), tile(2)->width());
    EXPECT_EQ(SettingsFontTile::previewText(), QStringLiteral("Don't forget the deck"));

    // Still two columns when the pane is at its narrowest.
    pane->resize(463, 900);
    // Processing events lets the layout apply the resize before positions are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(tile(0)->y(), tile(1)->y());
}

TEST_F(GeneralSettingsPaneTest, FaceTilesSelectExactlyTheStoredFaceElseRounded)
{
    EXPECT_EQ(selectedFaces(), QList<SettingsFontFace> { SettingsFontFace::rounded });

    // An exact raw value selects its own face.
    settings->setFontName(QStringLiteral("system-serif"));
    EXPECT_EQ(selectedFaces(), QList<SettingsFontFace> { SettingsFontFace::serif });

    // Names that are not exactly one of the four show Rounded and stay stored.
    for (const QString& name : { QStringLiteral("Noto Sans"), QStringLiteral("System"), QStringLiteral(" system-serif"),
             QStringLiteral("system-serif ") }) {
        // A name that differs by case or by one space selects Rounded, and the stored name is left
        // as written.
        settings->setFontName(name);
        EXPECT_EQ(selectedFaces(), QList<SettingsFontFace> { SettingsFontFace::rounded }) << name.toStdString();
        EXPECT_EQ(settings->fontName(), name);
    }

    // A tile click writes its raw value to the "font" row.
    click(pane->fontTile(SettingsFontFace::rounded));
    EXPECT_EQ(settings->fontName(), QStringLiteral("system-rounded"));
    EXPECT_EQ(row("font"), QStringLiteral("system-rounded"));

    click(pane->fontTile(SettingsFontFace::monospaced));
    EXPECT_EQ(row("font"), QStringLiteral("system-monospaced"));
    EXPECT_EQ(selectedFaces(), QList<SettingsFontFace> { SettingsFontFace::monospaced });

    // Choosing the selected tile again writes the same value and changes nothing.
    QSignalSpy changes(settings.get(), &AppSettings::fontNameChanged);
    click(pane->fontTile(SettingsFontFace::monospaced));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(selectedFaces(), QList<SettingsFontFace> { SettingsFontFace::monospaced });
}

TEST_F(GeneralSettingsPaneTest, ResetShowsTheDefaults)
{
    // After reset, the picker shows 14, the tiles show Rounded and the saved-label switch is back
    // on.
    settings->setTextSize(24);
    settings->setFontName(QStringLiteral("system-serif"));
    settings->setShowSavedLabel(false);
    settings->resetToDefaults();
    EXPECT_EQ(pane->textSizePicker()->currentIndex(), 2);
    EXPECT_EQ(selectedFaces(), QList<SettingsFontFace> { SettingsFontFace::rounded });
    EXPECT_TRUE(pane->savedLabelToggle()->toggle()->isChecked());
}

TEST(SettingsFontFaceTest, NamesTitlesAndExactMatching)
{
    struct Case {
        SettingsFontFace face;
        const char* raw;
        const char* title;
    };
    const Case cases[] = {
        { SettingsFontFace::rounded, "system-rounded", "Rounded" },
        { SettingsFontFace::system, "system", "System" },
        { SettingsFontFace::serif, "system-serif", "Serif" },
        { SettingsFontFace::monospaced, "system-monospaced", "Monospaced" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SettingsFontFaces::rawValue(c.face), QLatin1String(c.raw));
        EXPECT_EQ(SettingsFontFaces::title(c.face), QLatin1String(c.title));
        // fromRawValue must map each raw value back to its face.
        EXPECT_EQ(SettingsFontFaces::fromRawValue(QLatin1String(c.raw)), c.face);
        EXPECT_EQ(SettingsFontFaces::previewFont(c.face).pixelSize(), 16);
    }
    // Only exact raw values parse; the empty string, other letter cases, a leading space and a
    // bare suffix all give no face.
    for (const char* other : { "", "System", "system-Serif", " system", "rounded" }) {
        EXPECT_FALSE(SettingsFontFaces::fromRawValue(QLatin1String(other)).has_value()) << other;
    }
    // The monospaced preview must resolve to a fixed-pitch font on this system.
    EXPECT_TRUE(QFontInfo(SettingsFontFaces::previewFont(SettingsFontFace::monospaced)).fixedPitch());
    // Each tile previews the face that notes get: Rounded and System look different.
    EXPECT_NE(QFontInfo(SettingsFontFaces::previewFont(SettingsFontFace::rounded)).family(),
        QFontInfo(SettingsFontFaces::previewFont(SettingsFontFace::system)).family());
}

TEST_F(GeneralSettingsPaneTest, ThePanelNameSwitchIsDisabledWhileThePanelShowsIconsOnly)
{
    FakeStatusItem item;
    item.setShowsTitle(false);
    // A pane given a status item that shows no title disables the panel-name switch.
    GeneralSettingsPane onIconsOnly(settings, &item);
    showAt(onIconsOnly, QSize(544, 900));
    SettingsLabeledToggle* toggle = onIconsOnly.menuBarTitleToggle();
    EXPECT_EQ(GeneralSettingsPane::iconsOnlyHint, QStringLiteral("This panel shows icons only."));
    // The hint of the row stays as it is; the reason shows under it.
    EXPECT_EQ(toggle->hintLabel()->text(),
        QStringLiteral("Show the word Pindory beside the status item. The icon always stays."));

    // The switch stays disabled whichever value is stored, and it still shows that value.
    for (const bool stored : { true, false }) {
        SCOPED_TRACE(stored);
        settings->setShowMenuBarTitle(stored);
        EXPECT_FALSE(toggle->toggle()->isEnabled());
        ASSERT_TRUE(toggle->reasonLabel());
        EXPECT_TRUE(toggle->reasonLabel()->isVisible());
        EXPECT_EQ(toggle->reasonLabel()->text(), GeneralSettingsPane::iconsOnlyHint);
        EXPECT_GT(toggle->reasonLabel()->y(), toggle->hintLabel()->y());
        // The stored preference is kept and shown; a click changes nothing.
        EXPECT_EQ(toggle->toggle()->isChecked(), stored);
        // A click on the disabled switch writes neither the setting nor the row.
        click(toggle->toggle());
        EXPECT_EQ(settings->showMenuBarTitle(), stored);
        EXPECT_EQ(row("showMenuBarTitle"), stored ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // The panel changes under the item: the switch follows.
    item.setShowsTitle(true);
    // When the item shows its title again, the switch is enabled and the reason label hides.
    EXPECT_TRUE(toggle->toggle()->isEnabled());
    EXPECT_FALSE(toggle->reasonLabel()->isVisible());
    click(toggle->toggle());
    EXPECT_TRUE(settings->showMenuBarTitle());
    item.setShowsTitle(false);
    EXPECT_FALSE(toggle->toggle()->isEnabled());
    EXPECT_TRUE(toggle->reasonLabel()->isVisible());
}

TEST_F(GeneralSettingsPaneTest, OnAPanelThatShowsTheNameTheSwitchWorksWithoutAReason)
{
    FakeStatusItem item;
    GeneralSettingsPane onLabelPanel(settings, &item);
    showAt(onLabelPanel, QSize(544, 900));
    SettingsLabeledToggle* toggle = onLabelPanel.menuBarTitleToggle();
    EXPECT_TRUE(toggle->toggle()->isEnabled());
    // The reason label may not exist at all when no reason is needed; either a missing label or a
    // hidden one passes.
    EXPECT_TRUE(!toggle->reasonLabel() || !toggle->reasonLabel()->isVisible());
}

} // namespace
