/*
 * Tests the deck settings pane by driving its edge and fan-mode pickers, two switches,
 * default-colour swatches and card-width slider with simulated clicks and keys. Each test then
 * checks both the stored preference row and the widget state. Each test builds a fresh pane over
 * the in-memory settings from SettingsFixture and shows it at 544 x 1000, so segment rectangles,
 * swatch positions and label widths come from a real layout. Most checks run both ways: a click
 * must write AppSettings and its row, and a later setter call on AppSettings must move the control
 * to match. Other checks read pixels from the edge preview and from focused controls.
 */
#include "SettingsFixture.h"

#include "DeckEdgePreview.h"
#include "DeckSettingsPane.h"
#include "Screenshots.h"
#include "SettingsColorSwatch.h"
#include "SettingsLabeledToggle.h"
#include "SettingsSegmentedPicker.h"
#include "SettingsStyle.h"
#include "SettingsSwitch.h"

#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QVariantAnimation>

using namespace pindory;
using pindory::test::SettingsFixture;

namespace {

// Owns one pane per test; the base SetUp must run first because the pane is built from the
// settings it creates.
class DeckSettingsPaneTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        pane = std::make_unique<DeckSettingsPane>(settings);
        // showAt processes events after showing, so child geometry read by the tests is already
        // laid out.
        showAt(*pane, QSize(544, 1000));
    }

    // Lists every checked swatch in allCases order, so a test can assert which swatch is checked
    // and that exactly one is; an empty list would mean none is checked.
    QList<DefaultNoteColor> selectedSwatches() const
    {
        QList<DefaultNoteColor> selected;
        for (const DefaultNoteColor value : DefaultNoteColors::allCases) {
            if (pane->swatch(value)->isChecked()) {
                selected.append(value);
            }
        }
        return selected;
    }

    std::unique_ptr<DeckSettingsPane> pane;
};

TEST_F(DeckSettingsPaneTest, EdgePickerWritesTheEdgeAndSlidesThePreview)
{
    SettingsSegmentedPicker* picker = pane->edgePicker();
    DeckEdgePreview* preview = pane->edgePreview();
    EXPECT_EQ(picker->segments(), (QStringList { QStringLiteral("Left"), QStringLiteral("Right") }));
    EXPECT_LE(picker->width(), DeckSettingsPane::pickerMaximumWidth);
    // Index 1 is Right, the same edge the reset test expects after resetToDefaults.
    EXPECT_EQ(picker->currentIndex(), 1);
    EXPECT_EQ(preview->caption(), QStringLiteral("Right edge"));
    EXPECT_EQ(preview->accessibleName(), QStringLiteral("Deck on the right edge"));
    // The 8 x 56 pill against the right of the screen picture (4, 4, 188, 116): x = 192 - 8 = 184,
    // its middle 6 below the screen's (62), y = 68 - 28 = 40.
    EXPECT_EQ(preview->pillRect(), QRectF(184, 40, 8, 56));
    EXPECT_EQ(preview->dashColors(),
        (QList<NoteColor> {
            NoteColor::yellow, NoteColor::green, NoteColor::blue, NoteColor::purple, NoteColor::pink }));

    // Clicking the centre of segment 0 picks Left, and the setting, its text row, the picker and
    // the preview must all agree straight after the click.
    click(picker, picker->segmentRect(0).center());
    EXPECT_EQ(settings->edge(), EdgeSide::left);
    EXPECT_EQ(row("edge"), QStringLiteral("left"));
    EXPECT_EQ(picker->currentIndex(), 0);
    EXPECT_EQ(preview->edge(), EdgeSide::left);
    EXPECT_EQ(preview->caption(), QStringLiteral("Left edge"));
    EXPECT_EQ(preview->accessibleName(), QStringLiteral("Deck on the left edge"));

    // The pill slides over 0.35 s, easing in and out.
    QVariantAnimation* slide = preview->slide();
    ASSERT_EQ(slide->state(), QAbstractAnimation::Running);
    EXPECT_EQ(slide->duration(), 350);
    // Half of the 350 ms run. Easing makes the exact spot open, so the check only requires the
    // pill to be strictly between its end points, x 184 and x 4.
    slide->setCurrentTime(175);
    const QRectF halfway = preview->pillRect();
    EXPECT_GT(halfway.left(), 4);
    EXPECT_LT(halfway.left(), 184);
    slide->setCurrentTime(350);
    // At the end the pill's left side is on the screen's left side at x = 4, with the same y and
    // size as before.
    EXPECT_EQ(preview->pillRect(), QRectF(4, 40, 8, 56));

    // The pill's outer side lies on the screen edge, 6 below the screen's middle.
    const QRectF screen = DeckEdgePreview::screenRect();
    EXPECT_EQ(screen, QRectF(4, 4, 188, 116));
    // The static pillRect gives the resting place for an edge, independent of any running slide.
    EXPECT_EQ(DeckEdgePreview::pillRect(EdgeSide::left).left(), 4);
    EXPECT_EQ(DeckEdgePreview::pillRect(EdgeSide::right).right(), 192); // 4 + 188
    EXPECT_EQ(DeckEdgePreview::pillRect(EdgeSide::right).center().y(), 68); // 4 + 116 / 2 + 6

    // A change made on the settings, not through the picker, still moves the picker and the
    // preview back.
    settings->setEdge(EdgeSide::right);
    EXPECT_EQ(picker->currentIndex(), 1);
    EXPECT_EQ(preview->edge(), EdgeSide::right);
}

TEST_F(DeckSettingsPaneTest, PreviewDrawsFiveDashesOnTheDarkPill)
{
    // A stand-alone preview with a fixed dash list, so the expected fill of each dash is known.
    DeckEdgePreview preview(
        EdgeSide::left, { NoteColor::yellow, NoteColor::green, NoteColor::blue, NoteColor::purple, NoteColor::pink });
    preview.resize(preview.sizeHint());
    const QImage image = preview.grab().toImage();
    const QRectF pill = DeckEdgePreview::pillRect(EdgeSide::left);
    // The column of five 5-point dashes, 3 apart, is 37 high and centred on the pill.
    const double top = pill.center().y() - 37.0 / 2;
    // Yellow, green, blue, purple and pink paper.
    const QColor dashFills[]
        = { QColor(0xF6E59B), QColor(0xC8E3B0), QColor(0xB7D4F2), QColor(0xD7C6F0), QColor(0xF4C4D4) };
    for (int dash = 0; dash < 5; ++dash) {
        // Dash n begins 8n below top (5 high plus a 3 gap) and its middle is 2.5 further down; for
        // example, dash 2 centres at top + 18.5.
        const QPoint centre(int(pill.center().x()), int(top + dash * 8 + 2.5));
        const QColor expected = dashFills[dash];
        const QColor actual = image.pixelColor(centre);
        // Only red and green are compared, each with a tolerance of 3 levels.
        EXPECT_NEAR(actual.red(), expected.red(), 3) << dash;
        EXPECT_NEAR(actual.green(), expected.green(), 3) << dash;
    }
    // The desktop frame is nearly black.
    EXPECT_LT(image.pixelColor(100, 2).lightness(), 40);
}

TEST_F(DeckSettingsPaneTest, FanModeAndTogglesWriteAndFollow)
{
    SettingsSegmentedPicker* fan = pane->fanModePicker();
    EXPECT_EQ(fan->segments(), (QStringList { QStringLiteral("Hover"), QStringLiteral("Click") }));
    EXPECT_EQ(fan->currentIndex(), 0);
    // Segment 1 is Click; its row stores the lowercase name.
    click(fan, fan->segmentRect(1).center());
    EXPECT_EQ(settings->fanMode(), FanMode::click);
    EXPECT_EQ(row("fanMode"), QStringLiteral("click"));
    settings->setFanMode(FanMode::hover);
    EXPECT_EQ(fan->currentIndex(), 0);

    SettingsSwitch* keepOpen = pane->keepOpenToggle()->toggle();
    // Both switches start off here, so one click turns each on; boolean rows read "1" or "0".
    click(keepOpen);
    EXPECT_TRUE(settings->keepOpen());
    EXPECT_EQ(row("keepOpen"), QStringLiteral("1"));
    settings->setKeepOpen(false);
    EXPECT_FALSE(keepOpen->isChecked());

    SettingsSwitch* overFullscreen = pane->overFullscreenToggle()->toggle();
    click(overFullscreen);
    EXPECT_TRUE(settings->overFullscreen());
    EXPECT_EQ(row("overFullscreen"), QStringLiteral("1"));
    settings->setOverFullscreen(false);
    EXPECT_FALSE(overFullscreen->isChecked());
}

TEST_F(DeckSettingsPaneTest, SwatchesSelectExactlyTheDefaultColour)
{
    // Fresh settings select only Cycle.
    EXPECT_EQ(selectedSwatches(), QList<DefaultNoteColor> { DefaultNoteColor::cycle });
    EXPECT_EQ(pane->swatch(DefaultNoteColor::cycle)->toolTip(), QStringLiteral("Cycle"));
    EXPECT_EQ(pane->swatch(DefaultNoteColor::grey)->toolTip(), QStringLiteral("Grey"));
    EXPECT_EQ(pane->swatch(DefaultNoteColor::yellow)->accessibleName(), QStringLiteral("Yellow"));
    EXPECT_EQ(pane->swatch(DefaultNoteColor::grey)->swatchRect().size(), QSizeF(22, 22));
    EXPECT_EQ(pane->swatch(DefaultNoteColor::cycle)->swatchRect().height(), 22);
    // In the order cycle, yellow ... grey, left to right.
    int x = -1;
    for (const DefaultNoteColor value : DefaultNoteColors::allCases) {
        EXPECT_GT(pane->swatch(value)->x(), x);
        x = pane->swatch(value)->x();
    }

    click(pane->swatch(DefaultNoteColor::grey));
    EXPECT_EQ(settings->defaultColor(), DefaultNoteColor::grey);
    EXPECT_EQ(row("defaultColor"), QStringLiteral("grey"));
    EXPECT_EQ(selectedSwatches(), QList<DefaultNoteColor> { DefaultNoteColor::grey });
    test::saveScreenshot(pane.get(), QStringLiteral("deck-pane-grey-selected"));

    // Clicking the already chosen swatch must not emit defaultColorChanged and must leave that
    // swatch checked.
    QSignalSpy changes(settings.get(), &AppSettings::defaultColorChanged);
    click(pane->swatch(DefaultNoteColor::grey));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(selectedSwatches(), QList<DefaultNoteColor> { DefaultNoteColor::grey });

    settings->setDefaultColor(DefaultNoteColor::pink);
    EXPECT_EQ(selectedSwatches(), QList<DefaultNoteColor> { DefaultNoteColor::pink });
}

TEST_F(DeckSettingsPaneTest, WidthSliderStaysInRangeAndShowsWholePoints)
{
    QSlider* slider = pane->widthSlider();
    EXPECT_EQ(slider->minimum(), 180);
    EXPECT_EQ(slider->maximum(), 280);
    EXPECT_EQ(slider->singleStep(), 1);
    EXPECT_EQ(slider->accessibleName(), QStringLiteral("Fan card width"));
    // The slider starts at 200, which is also the width shown after reset.
    EXPECT_EQ(slider->value(), 200);
    EXPECT_EQ(pane->widthText()->text(), QStringLiteral("200 pt"));
    EXPECT_EQ(pane->widthText()->width(), 52);

    slider->setValue(251);
    EXPECT_EQ(settings->fanCardWidth(), 251);
    EXPECT_EQ(row("fanCardWidth"), QStringLiteral("251"));
    EXPECT_EQ(pane->widthText()->text(), QStringLiteral("251 pt"));

    // End moves the slider to its maximum, and that value is written through to the setting.
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(settings->fanCardWidth(), 280);
    EXPECT_EQ(pane->widthText()->text(), QStringLiteral("280 pt"));

    // A stored width below 180 shows the slider and caption clamped to 180; only the view is
    // checked here.
    settings->setFanCardWidth(100);
    EXPECT_EQ(slider->value(), 180);
    EXPECT_EQ(pane->widthText()->text(), QStringLiteral("180 pt"));

    // widthCaption rounds to the nearest whole point: 213.5 gives 214, 213.4 gives 213.
    EXPECT_EQ(DeckSettingsPane::widthCaption(213.5), QStringLiteral("214 pt"));
    EXPECT_EQ(DeckSettingsPane::widthCaption(213.4), QStringLiteral("213 pt"));
}

TEST_F(DeckSettingsPaneTest, ResetShowsTheDefaults)
{
    settings->setEdge(EdgeSide::left);
    settings->setFanMode(FanMode::click);
    settings->setKeepOpen(true);
    settings->setOverFullscreen(true);
    settings->setDefaultColor(DefaultNoteColor::blue);
    settings->setFanCardWidth(260);
    // Every preference has first been moved off its default, so each control below must change on
    // reset: right edge, Hover, both switches off, Cycle, 200 pt.
    settings->resetToDefaults();
    EXPECT_EQ(pane->edgePicker()->currentIndex(), 1);
    EXPECT_EQ(pane->edgePreview()->edge(), EdgeSide::right);
    EXPECT_EQ(pane->fanModePicker()->currentIndex(), 0);
    EXPECT_FALSE(pane->keepOpenToggle()->toggle()->isChecked());
    EXPECT_FALSE(pane->overFullscreenToggle()->toggle()->isChecked());
    EXPECT_EQ(selectedSwatches(), QList<DefaultNoteColor> { DefaultNoteColor::cycle });
    EXPECT_EQ(pane->widthText()->text(), QStringLiteral("200 pt"));
}

} // namespace

namespace {

TEST_F(DeckSettingsPaneTest, FocusedSwitchesPickersAndSwatchesWearAClearRing)
{
    // The window must be active before setFocus gives a control the focus that draws its ring.
    pane->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pane.get()));
    // With Blue chosen, the list holds a chosen swatch with its own ring and two unchosen ones,
    // Pink and Cycle.
    settings->setDefaultColor(DefaultNoteColor::blue);
    QWidget* controls[] = { pane->keepOpenToggle()->toggle(), pane->edgePicker(), pane->swatch(DefaultNoteColor::blue),
        pane->swatch(DefaultNoteColor::pink), pane->swatch(DefaultNoteColor::cycle) };
    const QColor accent = SettingsStyle::accent();
    // A point one pixel in from the control's top edge, half way along: on
    // the ring (around a switch or a swatch, clear of a chosen swatch's own
    // ring, or just inside a picker's edge).
    auto ringColour = [](QWidget* control) {
        const QImage picture = control->grab().toImage();
        // grab returns device pixels, so the logical point is scaled by the device pixel ratio.
        return picture.pixelColor(QPoint(control->width() / 2, 1) * picture.devicePixelRatio());
    };
    // Sums the channel differences from the accent; an offset of 10 in each channel gives 30,
    // which counts as near.
    auto near = [&](const QColor& colour) {
        return std::abs(colour.red() - accent.red()) + std::abs(colour.green() - accent.green())
            + std::abs(colour.blue() - accent.blue())
            < 40;
    };
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->metaObject()->className());
        EXPECT_FALSE(near(ringColour(control))) << "no ring without the focus";
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        EXPECT_TRUE(near(ringColour(control)))
            << "a ring in the accent colour: " << ringColour(control).name().toStdString();
        // Clearing the focus leaves no ring behind before the next control is checked.
        control->clearFocus();
    }
}

} // namespace
