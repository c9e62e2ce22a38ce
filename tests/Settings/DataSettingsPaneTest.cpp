/*
 * Tests the Data settings pane against the fixture's shared settings, note store and a workspace
 * fake that records revealed paths. SetUp builds the pane, points it at a database path in a
 * temporary folder that does not exist yet, and shows it. The tests cover shortening paths under
 * the home folder and revealing the file or its folder. They also cover resetting preferences only
 * after a swappable confirmation hook agrees, the alert's texts and buttons, and the pane's
 * section texts. One test checks that the reset question still lets other windows take clicks.
 */
#include "SettingsFixture.h"

#include "DataSettingsPane.h"
#include "Screenshots.h"
#include "SettingsFormSection.h"
#include "SettingsPaneChrome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace pindory;
using pindory::test::SettingsFixture;

namespace {

// Answers the reset question as the test tells it.
struct ScriptedConfirmation : DataSettingsPane::ResetConfirmation {
    // Wraps a callback so each test decides the answer and can count calls or inspect the parent
    // passed in.
    explicit ScriptedConfirmation(std::function<bool(QWidget*)> answerWith)
        : answer(std::move(answerWith))
    {
    }
    bool confirmReset(QWidget* parent) override { return answer(parent); }
    std::function<bool(QWidget*)> answer;
};

class DataSettingsPaneTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // The pane is built after the base SetUp, so the settings and workspace it takes already
        // exist.
        pane = std::make_unique<DataSettingsPane>(settings, workspace);
        ASSERT_TRUE(folder.isValid());
        // Nothing at this path is created here. The reveal test relies on both the "Pindory"
        // folder and the file being absent at first.
        databasePath = folder.path() + QStringLiteral("/Pindory/pindory.sqlite");
        pane->setDatabasePath(databasePath);
        showAt(*pane, QSize(544, 560));
    }

    // Preferences away from every default.
    void changeEveryPreference()
    {
        settings->setEdge(EdgeSide::left);
        settings->setFanMode(FanMode::click);
        settings->setKeepOpen(true);
        settings->setOverFullscreen(true);
        settings->setTextSize(24);
        settings->setFontName(QStringLiteral("system-serif"));
        settings->setLaunchAtLogin(true);
        settings->setShowMenuBarTitle(false);
        settings->setShowSavedLabel(false);
        settings->setDefaultColor(DefaultNoteColor::orange);
        settings->setFanCardWidth(250);
    }

    std::unique_ptr<DataSettingsPane> pane;
    QTemporaryDir folder;
    QString databasePath;
};

TEST_F(DataSettingsPaneTest, PathInsideHomeIsAbbreviated)
{
    struct Case {
        const char* path;
        const char* home;
        const char* shown;
    };
    // A trailing slash on home is ignored. "/home/adam" is not inside "/home/ada" because only a
    // whole folder name matches. The home folder itself shows as "~". A root or empty home leaves
    // the path unchanged.
    const Case cases[] = {
        { "/home/ada/.local/share/Pindory/pindory.sqlite", "/home/ada", "~/.local/share/Pindory/pindory.sqlite" },
        { "/home/ada/.local/share/Pindory/pindory.sqlite", "/home/ada/", "~/.local/share/Pindory/pindory.sqlite" },
        { "/data/Pindory/pindory.sqlite", "/home/ada", "/data/Pindory/pindory.sqlite" },
        // Only a whole folder name counts as the home folder.
        { "/home/adam/Pindory/pindory.sqlite", "/home/ada", "/home/adam/Pindory/pindory.sqlite" },
        { "/home/ada", "/home/ada", "~" },
        { "/srv/Pindory/pindory.sqlite", "/", "/srv/Pindory/pindory.sqlite" },
        { "/srv/Pindory/pindory.sqlite", "", "/srv/Pindory/pindory.sqlite" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            DataSettingsPane::abbreviatedPath(QLatin1String(c.path), QLatin1String(c.home)), QLatin1String(c.shown))
            << c.path << " in " << c.home;
    }

    // With the real home folder, the label shows the "~" form and stays selectable so the user can
    // copy it.
    databasePath = QDir::homePath() + QStringLiteral("/.local/share/Pindory/pindory.sqlite");
    pane->setDatabasePath(databasePath);
    EXPECT_EQ(pane->pathLabel()->text(), QStringLiteral("~/.local/share/Pindory/pindory.sqlite"));
    EXPECT_TRUE(pane->pathLabel()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
}

TEST_F(DataSettingsPaneTest, TheDatabaseFileIsRevealedElseItsFolder)
{
    // With no file yet, the reveal falls back to the parent "Pindory" folder, even though that
    // folder is also missing.
    click(pane->revealButton());
    EXPECT_EQ(workspace.revealedFiles, QStringList { folder.path() + QStringLiteral("/Pindory") });

    // Once an empty file exists at the path, the file itself is revealed.
    ASSERT_TRUE(QDir().mkpath(folder.path() + QStringLiteral("/Pindory")));
    QFile file(databasePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    click(pane->revealButton());
    EXPECT_EQ(workspace.revealedFiles.last(), databasePath);
    EXPECT_EQ(pane->revealButton()->text(), QStringLiteral("Show database in file manager"));
}

TEST_F(DataSettingsPaneTest, WithoutALocationThePathIsADashAndRevealDoesNothing)
{
    // With no location, the label shows an em dash and reveal records nothing.
    pane->setDatabasePath(std::nullopt);
    EXPECT_EQ(pane->pathLabel()->text(), QStringLiteral("—"));
    click(pane->revealButton());
    EXPECT_TRUE(workspace.revealedFiles.isEmpty());
}

TEST_F(DataSettingsPaneTest, ResetOnlyAfterConfirmationAndLeavesNotesAndLastUsedRows)
{
    // A note and last-used values are stored first, to check that reset leaves them alone.
    const QUuid note = store->createNote(NoteColor::blue, Rect { 10, 20, 300, 400 }, QStringLiteral("00000001")).id;
    settings->rememberLastUsed(NoteColor::blue, Rect { 10, 20, 300, 400 }, QStringLiteral("00000001"));
    changeEveryPreference();
    EXPECT_FALSE(pane->isConfirmingReset());

    bool confirmingDuringAsk = false;
    int asked = 0;
    // Captures by reference so the callback can record what the pane reports while the question is
    // open.
    ScriptedConfirmation refuse([&](QWidget* parent) {
        ++asked;
        confirmingDuringAsk = pane->isConfirmingReset();
        EXPECT_EQ(parent, pane.get());
        return false;
    });
    pane->setResetConfirmation(&refuse);
    click(pane->resetButton());
    EXPECT_EQ(asked, 1);
    // isConfirmingReset is true only while the hook runs. A refusal keeps every preference, both
    // in memory and in the stored rows.
    EXPECT_TRUE(confirmingDuringAsk);
    EXPECT_FALSE(pane->isConfirmingReset());
    EXPECT_EQ(settings->edge(), EdgeSide::left);
    EXPECT_EQ(row("fanCardWidth"), QStringLiteral("250"));
    EXPECT_EQ(row("font"), QStringLiteral("system-serif"));

    // An agreeing hook restores each default, and the stored rows are rewritten too.
    ScriptedConfirmation confirm([](QWidget*) { return true; });
    pane->setResetConfirmation(&confirm);
    click(pane->resetButton());
    EXPECT_FALSE(pane->isConfirmingReset());
    EXPECT_EQ(settings->edge(), EdgeSide::right);
    EXPECT_EQ(settings->fanMode(), FanMode::hover);
    EXPECT_FALSE(settings->keepOpen());
    EXPECT_FALSE(settings->overFullscreen());
    EXPECT_EQ(settings->textSize(), 14);
    EXPECT_EQ(settings->fontName(), QStringLiteral("system-rounded"));
    EXPECT_FALSE(settings->launchAtLogin());
    EXPECT_TRUE(settings->showMenuBarTitle());
    EXPECT_TRUE(settings->showSavedLabel());
    EXPECT_EQ(settings->defaultColor(), DefaultNoteColor::cycle);
    EXPECT_EQ(settings->fanCardWidth(), 200);
    EXPECT_EQ(row("edge"), QStringLiteral("right"));
    EXPECT_EQ(row("fanCardWidth"), QStringLiteral("200"));

    // Reset touches preferences only: the note and the three last-used values survive.
    EXPECT_EQ(store->notes().size(), 1);
    EXPECT_TRUE(store->note(note).has_value());
    EXPECT_EQ(settings->lastUsedColor(), NoteColor::blue);
    EXPECT_EQ(settings->lastUsedFrame(), (Rect { 10, 20, 300, 400 }));
    EXPECT_EQ(settings->lastUsedDisplayID(), QStringLiteral("00000001"));
}

TEST_F(DataSettingsPaneTest, TheConfirmationAlertAsksWithCancelThenReset)
{
    // The alert is built without running it, so its texts, button order and roles can be checked
    // directly.
    const std::unique_ptr<QMessageBox> alert = DataSettingsPane::makeResetAlert(pane.get());
    EXPECT_EQ(alert->text(), QStringLiteral("Reset settings?"));
    EXPECT_EQ(alert->informativeText(),
        QStringLiteral("This restores Pindory’s settings to their defaults. Your notes are not deleted."));
    const QList<QAbstractButton*> buttons = alert->buttons();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons.at(0)->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(alert->buttonRole(buttons.at(0)), QMessageBox::RejectRole);
    EXPECT_EQ(buttons.at(1)->text(), QStringLiteral("Reset"));
    EXPECT_EQ(alert->buttonRole(buttons.at(1)), QMessageBox::DestructiveRole);
    // Cancel is the escape button, so pressing Esc declines the reset.
    EXPECT_EQ(alert->escapeButton(), buttons.at(0));
    // Showing it and processing events lets it paint before the screenshot is saved.
    alert->show();
    QCoreApplication::processEvents();
    test::saveScreenshot(alert.get(), QStringLiteral("data-reset-alert"));
    alert->close();
}

// The question belongs to the settings window alone: while it is up, the
// other windows of the program (note windows, the tray menu, the decks) still
// take the pointer.
TEST_F(DataSettingsPaneTest, WhileTheResetQuestionIsUpOtherWindowsStillTakeThePointer)
{
    changeEveryPreference();
    QPushButton elsewhere(QStringLiteral("A note window"));
    elsewhere.resize(200, 60);
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    int clickedElsewhere = 0;
    QObject::connect(&elsewhere, &QPushButton::clicked, [&] { ++clickedElsewhere; });

    bool asked = false;
    // Clicking reset blocks inside the question's event loop. This zero-delay timer therefore
    // fires while the question is up. It checks that a message box is the active modal widget,
    // clicks the other window, and cancels each visible message box through its first button.
    QTimer::singleShot(0, [&] {
        asked = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
        // Through the window, as the desktop delivers it.
        QTest::mouseClick(elsewhere.windowHandle(), Qt::LeftButton, {}, QPoint(100, 30));
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) {
                box->buttons().at(0)->click(); // "Cancel"
            }
        }
    });
    click(pane->resetButton());

    // clickedElsewhere of 1 shows the other window still took the click. The kept left edge shows
    // the cancel left settings unchanged.
    EXPECT_TRUE(asked);
    EXPECT_EQ(clickedElsewhere, 1);
    EXPECT_EQ(settings->edge(), EdgeSide::left);
}

TEST_F(DataSettingsPaneTest, SectionsTextsAndTheDisabledExport)
{
    QStringList headers;
    // Section headers are read in the order the pane lists them.
    for (const SettingsFormSection* section : pane->sections()) {
        headers.append(section->header()->text());
    }
    EXPECT_EQ(pane->heading()->text(), QStringLiteral("Data"));
    EXPECT_EQ(headers,
        (QStringList { QStringLiteral("On this computer"), QStringLiteral("Export"), QStringLiteral("Reset") }));
    // The export button is disabled, with a tooltip giving the reason.
    EXPECT_FALSE(pane->exportButton()->isEnabled());
    EXPECT_EQ(pane->exportButton()->text(), QStringLiteral("Export all notes…"));
    EXPECT_EQ(pane->exportButton()->toolTip(), QStringLiteral("Coming with sync"));
    EXPECT_EQ(pane->resetButton()->text(), QStringLiteral("Reset Settings…"));
    int asked = 0;
    // The counter would agree if called. A disabled button emits no click, so it must stay at zero
    // and nothing is revealed.
    ScriptedConfirmation count([&](QWidget*) { return ++asked > 0; });
    pane->setResetConfirmation(&count);
    click(pane->exportButton());
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(workspace.revealedFiles.isEmpty());
}

} // namespace
