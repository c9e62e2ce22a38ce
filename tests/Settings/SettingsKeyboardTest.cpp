/*
 * Tests keyboard use of the settings window, with the window opened through
 * SettingsWindowController and made active before each test so that keys reach the focused widget.
 * The tests check Tab and Shift+Tab order through each pane's controls, and detect the focus ring
 * by counting accent-coloured pixels before and after a control takes the focus. They also cover
 * pane switching with arrows, Home, End and Ctrl+Page keys, driving controls with Space, Return
 * and arrows, and closing with Escape and Ctrl+W. Further tests check the sidebar's accessible
 * list and sample screenshots for the ring. controlsOf and shown read the pane view currently in
 * the root view, so a test must select a pane before asking for its controls.
 */
#include "SettingsFixture.h"

#include "DataSettingsPane.h"
#include "DeckSettingsPane.h"
#include "GeneralSettingsPane.h"
#include "Screenshots.h"
#include "SettingsColorSwatch.h"
#include "SettingsFontTile.h"
#include "SettingsLabeledToggle.h"
#include "SettingsPane.h"
#include "SettingsRootView.h"
#include "SettingsSegmentedPicker.h"
#include "SettingsSidebar.h"
#include "SettingsSidebarRow.h"
#include "SettingsStyle.h"
#include "SettingsSwitch.h"
#include "SettingsWindowController.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <functional>
#include <vector>

using namespace pindory;

namespace {

// Fixture that presents the settings window for every test and offers helpers to send keys to the
// focused widget, fetch the shown pane view as a given type, list each pane's expected tab order
// and count accent-coloured pixels in a widget's rendering.
class SettingsKeyboardTest : public test::SettingsFixture {
protected:
    // The window must be active before any key is sent, because keyClick goes to focusWidget();
    // the ASSERT stops the test early if the window never becomes active.
    void SetUp() override
    {
        SettingsFixture::SetUp();
        controller = std::make_unique<SettingsWindowController>(settings, workspace);
        controller->present();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    }

    QWidget* window() const { return controller->window(); }
    SettingsRootView* root() const { return controller->rootView(); }
    // This can be null, for example right after the window opens, before any widget has the focus.
    QWidget* focused() const { return QApplication::focusWidget(); }

    // Keys go where a keyboard sends them: to the focused widget.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        // With nothing focused the key goes to the window itself, which is how the first Tab of a
        // test enters the focus chain.
        QTest::keyClick(focused() ? focused() : window(), key, modifiers);
    }

    // qobject_cast returns null when the shown pane is of another type, and callers dereference
    // the result straight away, so the matching pane must already be set.
    template <typename Pane> Pane* shown() const { return qobject_cast<Pane*>(root()->paneView()); }

    // The widgets that take the focus in the shown pane, in the order Tab must reach them.
    std::vector<QWidget*> controlsOf(SettingsPane pane) const
    {
        // Each list is compared entry by entry with the focus after each Tab, so the order here is
        // the required tab order and not only the set of controls.
        switch (pane) {
        case SettingsPane::general: {
            auto* general = shown<GeneralSettingsPane>();
            std::vector<QWidget*> controls { general->launchAtLoginToggle()->toggle(),
                general->menuBarTitleToggle()->toggle(), general->textSizePicker() };
            // One tile per face, in SettingsFontFaces::allCases order, between the text size
            // picker and the saved-label toggle.
            for (const SettingsFontFace face : SettingsFontFaces::allCases) {
                controls.push_back(general->fontTile(face));
            }
            controls.push_back(general->savedLabelToggle()->toggle());
            return controls;
        }
        case SettingsPane::deck: {
            auto* deck = shown<DeckSettingsPane>();
            std::vector<QWidget*> controls { deck->edgePicker(), deck->fanModePicker(),
                deck->keepOpenToggle()->toggle(), deck->overFullscreenToggle()->toggle() };
            // One swatch per colour, in DefaultNoteColors::allCases order, after the two toggles
            // and before the width slider.
            for (const DefaultNoteColor value : DefaultNoteColors::allCases) {
                controls.push_back(deck->swatch(value));
            }
            controls.push_back(deck->widthSlider());
            return controls;
        }
        case SettingsPane::data: {
            auto* data = shown<DataSettingsPane>();
            // Export waits for sync and stays disabled.
            return { data->revealButton(), data->resetButton() };
        }
        // These panes list no focusable controls, so Tab from the sidebar is expected to come
        // straight back to the sidebar.
        case SettingsPane::shortcuts:
        case SettingsPane::about:
            return {};
        }
        // Reached only for a value that no case above names.
        return {};
    }

    // Sums the absolute red, green and blue differences from the style's accent and ignores alpha.
    // For example, a pixel off by 10 in each channel scores 30 and counts, while one off by 15 in
    // each channel scores 45 and does not.
    static bool isAccent(QRgb pixel)
    {
        const QColor colour(pixel);
        const QColor accent = SettingsStyle::accent();
        return std::abs(colour.red() - accent.red()) + std::abs(colour.green() - accent.green())
            + std::abs(colour.blue() - accent.blue())
            < 40;
    }

    // How many pixels of the widget's picture are the accent colour.
    static int accentPixels(QWidget* widget)
    {
        // grab() renders the widget as it is now, so calling this before and after a focus change
        // measures what the focus adds.
        const QImage picture = widget->grab().toImage();
        int count = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // Every pixel is visited, so the cost grows with the widget's width times its
                // height.
                count += isAccent(picture.pixel(x, y)) ? 1 : 0;
            }
        }
        return count;
    }

    std::unique_ptr<SettingsWindowController> controller;
};

// Walks every pane in allCases order. It tabs forward through each control, checks the wrap back
// to the sidebar, tabs backward through the same controls, then presses Down on the sidebar to
// reach the next pane.
TEST_F(SettingsKeyboardTest, TabReachesEveryControlOfEveryPaneFromTheSidebarEachWithARing)
{
    // The window opens with nothing focused; the first Tab goes to the sidebar.
    press(Qt::Key_Tab);
    // This sidebar focus is what lets the Down at the end of each loop pass change the pane.
    ASSERT_EQ(focused(), root()->sidebar());
    for (const SettingsPane pane : SettingsPanes::allCases) {
        SCOPED_TRACE(SettingsPanes::rawValue(pane).toStdString());
        // The pane must match the loop's pane, which holds only if Down advances exactly one row
        // per pass in allCases order.
        ASSERT_EQ(root()->pane(), pane);
        const std::vector<QWidget*> controls = controlsOf(pane);
        for (QWidget* control : controls) {
            SCOPED_TRACE(control->metaObject()->className() + (" " + control->accessibleName().toStdString()));
            // The baseline is taken while the control is unfocused, so accent pixels the control
            // always draws, such as a filled switch, do not count towards the ring.
            const int resting = accentPixels(control);
            press(Qt::Key_Tab);
            // The message names the class that took the focus instead, or "nothing" when no widget
            // holds it.
            ASSERT_EQ(focused(), control)
                << "reached " << (focused() ? focused()->metaObject()->className() : "nothing");
            // The ring must add more than 20 accent pixels over the resting picture.
            EXPECT_GT(accentPixels(control), resting + 20) << "a ring shows the focus";
        }
        // Past the last control Tab comes back to the sidebar, and Shift+Tab goes the other way.
        press(Qt::Key_Tab);
        // After the last control, Tab wraps to the sidebar and does not leave the window.
        ASSERT_EQ(focused(), root()->sidebar());
        // Shift+Tab from the sidebar must land on the last control first, then each earlier one in
        // turn.
        for (auto control = controls.rbegin(); control != controls.rend(); ++control) {
            press(Qt::Key_Tab, Qt::ShiftModifier);
            ASSERT_EQ(focused(), *control);
        }
        // With no controls the focus is already on the sidebar after the reverse loop, so the
        // final Shift+Tab check applies only when the reverse loop moved it.
        if (!controls.empty()) {
            press(Qt::Key_Tab, Qt::ShiftModifier);
            ASSERT_EQ(focused(), root()->sidebar());
        }
        // The focus is on the sidebar here, so Down selects the next pane. After the last pane it
        // stays put, which the check below relies on.
        press(Qt::Key_Down);
    }
    // Five Down presses over five panes end on about, so the last Down did not wrap around.
    EXPECT_EQ(root()->pane(), SettingsPane::about);
}

TEST_F(SettingsKeyboardTest, KeysSwitchPanes)
{
    // One key press expected to move the selection from one pane to another, with a label for the
    // trace.
    struct Case {
        const char* keys;
        std::function<void()> press;
        SettingsPane from;
        SettingsPane to;
    };
    // Builds a deferred key press, so each case stores the key to send and sends it only after the
    // focus is placed.
    auto keys = [this](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return [this, key, modifiers] { press(key, modifiers); };
    };
    auto inSidebar = [this] { root()->sidebar()->setFocus(Qt::TabFocusReason); };
    // Needs the pane set first; with an empty pane the Tab would return to the sidebar instead.
    auto inPane = [this] {
        // The first control of the pane.
        root()->sidebar()->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Tab);
    };
    // Each group pairs where the focus starts with the cases run from there. In the sidebar, plain
    // Up and Down stop at the ends while Ctrl+Page Up wraps from general to about. In a pane, only
    // Ctrl+Page keys are tried, because arrows belong to the focused control.
    const std::vector<std::pair<std::function<void()>, std::vector<Case>>> table = {
        { inSidebar,
            {
                { "Down", keys(Qt::Key_Down), SettingsPane::general, SettingsPane::deck },
                { "Down", keys(Qt::Key_Down), SettingsPane::data, SettingsPane::about },
                { "Down at the last", keys(Qt::Key_Down), SettingsPane::about, SettingsPane::about },
                { "Up", keys(Qt::Key_Up), SettingsPane::shortcuts, SettingsPane::deck },
                { "Up at the first", keys(Qt::Key_Up), SettingsPane::general, SettingsPane::general },
                { "End", keys(Qt::Key_End), SettingsPane::deck, SettingsPane::about },
                { "Home", keys(Qt::Key_Home), SettingsPane::data, SettingsPane::general },
                { "Ctrl+Page Down", keys(Qt::Key_PageDown, Qt::ControlModifier), SettingsPane::general,
                    SettingsPane::deck },
                { "Ctrl+Page Up", keys(Qt::Key_PageUp, Qt::ControlModifier), SettingsPane::general,
                    SettingsPane::about },
            } },
        { inPane,
            {
                { "Ctrl+Page Down", keys(Qt::Key_PageDown, Qt::ControlModifier), SettingsPane::general,
                    SettingsPane::deck },
                // The slider would take Page Down for itself.
                { "Ctrl+Page Down", keys(Qt::Key_PageDown, Qt::ControlModifier), SettingsPane::deck,
                    SettingsPane::shortcuts },
                { "Ctrl+Page Down past the last", keys(Qt::Key_PageDown, Qt::ControlModifier), SettingsPane::data,
                    SettingsPane::about },
                { "Ctrl+Page Up", keys(Qt::Key_PageUp, Qt::ControlModifier), SettingsPane::data,
                    SettingsPane::shortcuts },
                { "Ctrl+Page Up", keys(Qt::Key_PageUp, Qt::ControlModifier), SettingsPane::deck,
                    SettingsPane::general },
            } },
    };
    for (const auto& [place, cases] : table) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.keys) + " from " + SettingsPanes::rawValue(c.from).toStdString());
            // The pane is set before the focus is placed, so inPane's Tab reaches the first
            // control of the from pane.
            root()->setPane(c.from);
            place();
            c.press();
            EXPECT_EQ(root()->pane(), c.to);
            // The newly chosen pane's view must be on screen, not only recorded as selected.
            EXPECT_EQ(root()->paneView()->isVisible(), true);
            // The focus stays in the window, on the sidebar when it was in the pane that went.
            ASSERT_TRUE(focused());
            // The focus must still be inside the settings window after the switch.
            EXPECT_EQ(focused()->window(), window());
        }
    }
    // Past the last, Ctrl+Page Down starts again at the first.
    root()->setPane(SettingsPane::about);
    // From the last pane, Ctrl+Page Down wraps to general, whereas plain Down at the last pane
    // stays (see the table).
    root()->sidebar()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(root()->pane(), SettingsPane::general);
    // A pane switched away from under the focus hands it to the sidebar.
    press(Qt::Key_Tab);
    // The Tab moved the focus onto general's first control. Ctrl+Page Down then replaces that
    // pane, and the focus is expected to land on the sidebar.
    press(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(focused(), root()->sidebar());
}

TEST_F(SettingsKeyboardTest, ControlsWorkWithSpaceReturnAndArrows)
{
    // One control, found by the control callback after its pane is set, together with the key that
    // should act on it and a check that becomes true only once the key has taken effect.
    struct Case {
        const char* name;
        SettingsPane pane;
        std::function<QWidget*()> control;
        Qt::Key key;
        std::function<bool()> done;
    };
    // Stands in for the reset prompt: it always confirms and counts how often it was asked, so the
    // Reset case can check for exactly one request.
    struct : DataSettingsPane::ResetConfirmation {
        int asked = 0;
        bool confirmReset(QWidget*) override
        {
            ++asked;
            return true;
        }
    } confirmation;
    // Starting on the right means the Left key must change the edge, so done() is false before the
    // key is pressed.
    settings->setEdge(EdgeSide::right);
    // With the width at 200, one Right press is expected to give 201, a step of one.
    settings->setFanCardWidth(200);
    const std::vector<Case> cases = {
        { "a switch with Space", SettingsPane::deck,
            [this] { return shown<DeckSettingsPane>()->keepOpenToggle()->toggle(); }, Qt::Key_Space,
            [this] { return settings->keepOpen(); } },
        { "a switch with Return", SettingsPane::deck,
            [this] { return shown<DeckSettingsPane>()->overFullscreenToggle()->toggle(); }, Qt::Key_Return,
            [this] { return settings->overFullscreen(); } },
        { "the edge with Left", SettingsPane::deck, [this] { return shown<DeckSettingsPane>()->edgePicker(); },
            Qt::Key_Left, [this] { return settings->edge() == EdgeSide::left; } },
        { "the fan mode with Right", SettingsPane::deck, [this] { return shown<DeckSettingsPane>()->fanModePicker(); },
            Qt::Key_Right, [this] { return settings->fanMode() == FanMode::click; } },
        { "a swatch with Return", SettingsPane::deck,
            [this] { return shown<DeckSettingsPane>()->swatch(DefaultNoteColor::grey); }, Qt::Key_Return,
            [this] { return settings->defaultColor() == DefaultNoteColor::grey; } },
        { "a swatch with Space", SettingsPane::deck,
            [this] { return shown<DeckSettingsPane>()->swatch(DefaultNoteColor::pink); }, Qt::Key_Space,
            [this] { return settings->defaultColor() == DefaultNoteColor::pink; } },
        { "the card width with Right", SettingsPane::deck, [this] { return shown<DeckSettingsPane>()->widthSlider(); },
            Qt::Key_Right, [this] { return settings->fanCardWidth() == 201; } },
        { "launch at login with Space", SettingsPane::general,
            [this] { return shown<GeneralSettingsPane>()->launchAtLoginToggle()->toggle(); }, Qt::Key_Space,
            [this] { return settings->launchAtLogin(); } },
        { "a face with Return", SettingsPane::general,
            [this] { return shown<GeneralSettingsPane>()->fontTile(SettingsFontFace::serif); }, Qt::Key_Return,
            [this] { return settings->fontName() == SettingsFontFaces::rawValue(SettingsFontFace::serif); } },
        { "the text size with Right", SettingsPane::general,
            [this] { return shown<GeneralSettingsPane>()->textSizePicker(); }, Qt::Key_Right,
            [this] { return settings->textSize() == 18; } },
        { "Reveal with Return", SettingsPane::data, [this] { return shown<DataSettingsPane>()->revealButton(); },
            Qt::Key_Return, [this] { return workspace.revealedFiles.size() == 1; } },
        { "Reset with Return", SettingsPane::data,
            [this, &confirmation] {
                // The confirmation is installed on whichever Data pane view is shown when the
                // control is looked up, because switching panes replaces the view. It is captured
                // by reference and lives until the test ends.
                shown<DataSettingsPane>()->setResetConfirmation(&confirmation);
                return shown<DataSettingsPane>()->resetButton();
            },
            Qt::Key_Return, [&confirmation] { return confirmation.asked == 1; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pane is set before c.control() runs, because the lookups go through shown<>, which
        // returns null for any other pane.
        root()->setPane(c.pane);
        QWidget* control = c.control();
        // Reached with the keys, as a keyboard user would.
        root()->sidebar()->setFocus(Qt::TabFocusReason);
        // At most 20 Tabs. A control missing from the tab chain then fails the assertion below
        // instead of looping forever.
        for (int stops = 0; stops < 20 && focused() != control; ++stops) {
            press(Qt::Key_Tab);
        }
        ASSERT_EQ(focused(), control);
        // The setting must not already be in its target state; otherwise the check after the key
        // press would prove nothing.
        ASSERT_FALSE(c.done());
        press(c.key);
        EXPECT_TRUE(c.done());
    }
}

TEST_F(SettingsKeyboardTest, EscapeAndCtrlWCloseTheWindow)
{
    for (const auto& [key, modifiers] : { std::pair { Qt::Key_Escape, Qt::KeyboardModifiers(Qt::NoModifier) },
             std::pair { Qt::Key_W, Qt::KeyboardModifiers(Qt::ControlModifier) } }) {
        // Presented again on each pass, because the previous pass closed the window.
        controller->present();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
        root()->setPane(SettingsPane::deck);
        // The focus is on a control inside a pane, so the keys must close the window even when the
        // sidebar does not have the focus.
        shown<DeckSettingsPane>()->widthSlider()->setFocus(Qt::TabFocusReason);
        press(key, modifiers);
        EXPECT_FALSE(window()->isVisible());
    }
}

TEST_F(SettingsKeyboardTest, TheSidebarIsReadAsAListOfPaneNames)
{
    // The accessibility interface is fetched once and read again after the pane and focus change
    // below.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(root()->sidebar());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Settings sections"));
    EXPECT_TRUE(list->state().focusable);
    // Choosing data and then focusing the sidebar fixes which item should report selected and
    // which should be the focus child.
    root()->setPane(SettingsPane::data);
    root()->sidebar()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(list->childCount(), 5);
    int index = 0;
    for (const SettingsPane pane : SettingsPanes::allCases) {
        // Children are expected in the same order as SettingsPanes::allCases.
        QAccessibleInterface* item = list->child(index++);
        ASSERT_TRUE(item);
        SCOPED_TRACE(SettingsPanes::rawValue(pane).toStdString());
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->text(QAccessible::Name), SettingsPanes::title(pane));
        // Rows are exposed as selectable list items, not checkable ones, even though the row
        // widgets report isChecked.
        EXPECT_FALSE(item->state().checkable);
        EXPECT_TRUE(item->state().selectable);
        // Only the chosen pane's item is selected.
        EXPECT_EQ(item->state().selected, pane == SettingsPane::data);
    }
    // While the sidebar holds the focus, its focus child is the selected row.
    QAccessibleInterface* focusedItem = list->focusChild();
    ASSERT_TRUE(focusedItem);
    EXPECT_EQ(focusedItem->text(QAccessible::Name), QStringLiteral("Data"));
}

TEST_F(SettingsKeyboardTest, ScreenshotOfTheFocusedSidebarAndControlsDrawnByTheStyle)
{
    // The focused sidebar rings the chosen row, in the accent colour, just inside its edge.
    root()->setPane(SettingsPane::deck);
    // Nothing holds the focus yet, so this first Tab reaches the sidebar, as in the tab-order
    // test.
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), root()->sidebar());
    // Lets the focus-change repaint run before the window is captured.
    QCoreApplication::processEvents();
    // The saved screenshot's result is read back as an image; the check below stops the test if
    // that fails.
    const QImage picture(test::saveScreenshot(window(), QStringLiteral("settings-focus-sidebar")));
    ASSERT_FALSE(picture.isNull());
    SettingsSidebarRow* row = root()->sidebarRow(SettingsPane::deck);
    // Samples the middle of the row, one point inside its top edge and two inside its bottom,
    // mapped into window coordinates.
    const QPoint rowTop = row->mapTo(window(), QPoint(row->width() / 2, 1));
    const QPoint rowBottom = row->mapTo(window(), QPoint(row->width() / 2, row->height() - 2));
    // The picture may hold more pixels than the window has points. Window coordinates are
    // multiplied by this ratio, so at a ratio of 2 the point (88, 1) is read at (176, 2).
    const qreal scale = picture.devicePixelRatio();
    EXPECT_TRUE(isAccent(picture.pixel(rowTop * scale)));
    EXPECT_TRUE(isAccent(picture.pixel(rowBottom * scale)));
    // Another row has none.
    SettingsSidebarRow* other = root()->sidebarRow(SettingsPane::general);
    EXPECT_FALSE(isAccent(picture.pixel(other->mapTo(window(), QPoint(other->width() / 2, 1)) * scale)));
    // Nor has the row once the focus has left the sidebar.
    press(Qt::Key_Tab);
    // After this Tab the focus has moved into the deck pane, and the chosen row is expected to
    // lose its ring.
    EXPECT_FALSE(isAccent(row->grab().toImage().pixel(row->width() / 2, 1)));

    // The slider and the buttons: the same ring just inside their edge.
    root()->setPane(SettingsPane::data);
    auto* data = shown<DataSettingsPane>();
    // Both Data buttons are focused directly, not by tabbing, and each is checked in turn.
    for (QWidget* control : std::initializer_list<QWidget*> { data->revealButton(), data->resetButton() }) {
        control->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // The window grab uses the same device pixel ratio as the screenshot, so the same scale
        // applies.
        const QImage shot = window()->grab().toImage();
        // Row 0 is the control's top edge, where the ring is expected to be drawn.
        const QPoint top = control->mapTo(window(), QPoint(control->width() / 2, 0));
        EXPECT_TRUE(isAccent(shot.pixel(top * scale))) << control->metaObject()->className();
    }
    test::saveScreenshot(window(), QStringLiteral("settings-focus-reset"));
    root()->setPane(SettingsPane::deck);
    QSlider* slider = shown<DeckSettingsPane>()->widthSlider();
    slider->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QImage shot(test::saveScreenshot(window(), QStringLiteral("settings-focus-slider")));
    // The slider's ring is sampled at its top middle and its left middle.
    EXPECT_TRUE(isAccent(shot.pixel(slider->mapTo(window(), QPoint(slider->width() / 2, 0)) * scale)));
    EXPECT_TRUE(isAccent(shot.pixel(slider->mapTo(window(), QPoint(0, slider->height() / 2)) * scale)));
}

} // namespace
