/*
 * Builds the Deck pane and keeps its controls bound both ways to AppSettings. A user action writes
 * to the settings and then calls the matching sync method. The settings' change signals call the
 * same sync methods, so a change made elsewhere also shows here. Each sync reads the current value
 * back from AppSettings and sets its control from it; the two toggles do the same through their
 * own bind. The build helpers must run before the connects, because they create the picker,
 * preview, swatches and slider the connects use.
 */
#include "DeckSettingsPane.h"

#include "AppSettings.h"
#include "DeckEdgePreview.h"
#include "FocusRingFrame.h"
#include "SettingsColorSwatch.h"
#include "SettingsFormSection.h"
#include "SettingsLabeledToggle.h"
#include "SettingsSegmentedPicker.h"
#include "SettingsStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace pindory {

DeckSettingsPane::DeckSettingsPane(std::shared_ptr<AppSettings> settings, QWidget* parent)
    : SettingsPaneChrome(QStringLiteral("Deck"), parent)
    , m_settings(std::move(settings))
{
    // A raw pointer for the connect and bind calls; m_settings keeps the object alive for as long
    // as the pane holds it.
    AppSettings* prefs = m_settings.get();

    SettingsFormSection* placement = addSection(QStringLiteral("Placement"));
    // buildEdgeRow creates m_edge and m_preview, which the connects and syncEdge below use.
    placement->addRow(buildEdgeRow());
    m_fanMode = new SettingsSegmentedPicker(
        QStringLiteral("Fan notes"), { QStringLiteral("Hover"), QStringLiteral("Click") });
    m_fanMode->setMaximumWidth(pickerMaximumWidth);
    placement->addRow(SettingsStyle::labelledControl(QStringLiteral("Fan notes"),
        QStringLiteral("Hover fans when the pointer enters the edge. Click waits for a click on the pill."), m_fanMode,
        this));
    m_keepOpen = new SettingsLabeledToggle(QStringLiteral("Keep the deck open"),
        QStringLiteral("Stay fanned after the pointer leaves, until you collapse it."));
    placement->addRow(m_keepOpen);
    m_overFullscreen = new SettingsLabeledToggle(QStringLiteral("Show over full-screen apps"),
        QStringLiteral("Draw the pill and deck above fullscreen apps. Off by default."));
    placement->addRow(m_overFullscreen);

    SettingsFormSection* notes = addSection(QStringLiteral("Notes"));
    notes->addRow(SettingsStyle::labelledControl(QStringLiteral("Default new-note colour"),
        QStringLiteral("Cycle walks yellow → green → blue → purple → pink → orange → grey. A fixed colour always "
                       "opens that paper."),
        buildSwatchRow(), this));
    notes->addRow(SettingsStyle::labelledControl(QStringLiteral("Fan card width"),
        QStringLiteral("Title strip on the fanned deck. Height stays 48 pt."), buildWidthControl(), this));

    // Picker indices follow allCases order, so the Left/Right labels must match the order of
    // EdgeSides::allCases.
    connect(m_edge, &SettingsSegmentedPicker::activated, this, [this](int index) {
        m_settings->setEdge(EdgeSides::allCases.at(std::size_t(index)));
        // Syncing right after the write makes the picker and preview show the value the settings
        // now hold.
        syncEdge();
    });
    connect(m_fanMode, &SettingsSegmentedPicker::activated, this, [this](int index) {
        m_settings->setFanMode(FanModes::allCases.at(std::size_t(index)));
        syncFanMode();
    });
    // valueChanged fires on every slider step, and each step writes the width.
    connect(m_width, &QSlider::valueChanged, this, [this](int value) {
        m_settings->setFanCardWidth(value);
        syncWidth();
    });
    // The settings' change signals lead to the same sync methods the controls use.
    connect(prefs, &AppSettings::edgeChanged, this, &DeckSettingsPane::syncEdge);
    connect(prefs, &AppSettings::fanModeChanged, this, &DeckSettingsPane::syncFanMode);
    m_keepOpen->bind(prefs, &AppSettings::keepOpen, &AppSettings::setKeepOpen, &AppSettings::keepOpenChanged);
    m_overFullscreen->bind(
        prefs, &AppSettings::overFullscreen, &AppSettings::setOverFullscreen, &AppSettings::overFullscreenChanged);
    connect(prefs, &AppSettings::defaultColorChanged, this, &DeckSettingsPane::syncDefaultColor);
    connect(prefs, &AppSettings::fanCardWidthChanged, this, &DeckSettingsPane::syncWidth);
    // Until these run, the picker, preview, swatches and slider do not reflect the stored
    // settings.
    syncEdge();
    syncFanMode();
    syncDefaultColor();
    syncWidth();
}

QWidget* DeckSettingsPane::buildEdgeRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    m_edge = new SettingsSegmentedPicker(QStringLiteral("Edge"), { QStringLiteral("Left"), QStringLiteral("Right") });
    m_edge->setMaximumWidth(pickerMaximumWidth);
    auto* labelled = SettingsStyle::labelledControl(QStringLiteral("Edge"),
        QStringLiteral("The pill sits on this edge of every display. Geometry mirrors."), m_edge, row);
    layout->addWidget(labelled, 1, Qt::AlignTop);
    // The preview starts at the stored edge, so it does not slide; later changes reach it through
    // syncEdge. It always shows these five dash colours.
    m_preview = new DeckEdgePreview(m_settings->edge(),
        { NoteColor::yellow, NoteColor::green, NoteColor::blue, NoteColor::purple, NoteColor::pink }, row);
    layout->addWidget(m_preview, 0, Qt::AlignTop);
    return row;
}

QWidget* DeckSettingsPane::buildSwatchRow()
{
    auto* row = new QWidget;
    row->setAccessibleName(QStringLiteral("Default new-note colour"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // One swatch for each DefaultNoteColor, cycle included, in allCases order. m_swatches maps
    // each value to its swatch for syncDefaultColor.
    for (const DefaultNoteColor value : DefaultNoteColors::allCases) {
        auto* swatch = new SettingsColorSwatch(value, row);
        layout->addWidget(swatch, 0, Qt::AlignVCenter);
        m_swatches[value] = swatch;
        connect(swatch, &SettingsColorSwatch::clicked, this, [this, value] {
            m_settings->setDefaultColor(value);
            syncDefaultColor();
        });
    }
    layout->addStretch(1);
    return row;
}

QWidget* DeckSettingsPane::buildWidthControl()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_width = new QSlider(Qt::Horizontal, row);
    // The range comes from the AppSettings limits, converted to int.
    m_width->setRange(int(AppSettings::minimumFanCardWidth), int(AppSettings::maximumFanCardWidth));
    m_width->setSingleStep(1);
    m_width->setPageStep(10);
    m_width->setAccessibleName(QStringLiteral("Fan card width"));
    // Tab reaches it; a click does not take the focus from where it is.
    m_width->setFocusPolicy(Qt::TabFocus);
    FocusRingFrame::attach(m_width, 6, SettingsStyle::accent());
    layout->addWidget(m_width, 1, Qt::AlignVCenter);
    m_widthText = new QLabel(row);
    m_widthText->setTextFormat(Qt::PlainText);
    SettingsStyle::styleLabel(m_widthText, SettingsStyle::systemFont(12), SettingsStyle::secondaryLabel());
    // A fixed width, so the slider's length does not change as the caption's digit count changes.
    m_widthText->setFixedWidth(52);
    m_widthText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_widthText, 0, Qt::AlignVCenter);
    return row;
}

QString DeckSettingsPane::widthCaption(double points)
{
    // Rounded to the nearest whole point: 240.4 gives "240 pt" and 240.5 gives "241 pt".
    return QString::asprintf("%lld", static_cast<long long>(std::llround(points))) + QStringLiteral(" pt");
}

void DeckSettingsPane::syncEdge()
{
    const EdgeSide edge = m_settings->edge();
    // Left is index 0 and right is index 1, matching the picker's Left, Right order.
    m_edge->setCurrentIndex(edge == EdgeSide::left ? 0 : 1);
    m_preview->setEdge(edge);
}

void DeckSettingsPane::syncFanMode()
{
    // Hover is index 0 and click is index 1, matching the picker's order.
    m_fanMode->setCurrentIndex(m_settings->fanMode() == FanMode::hover ? 0 : 1);
}

void DeckSettingsPane::syncDefaultColor()
{
    for (const auto& [value, swatch] : m_swatches) {
        // Only the swatch whose value equals the stored default colour is checked; every other
        // swatch is unchecked.
        swatch->setChecked(value == m_settings->defaultColor());
    }
}

void DeckSettingsPane::syncWidth()
{
    const double width = m_settings->fanCardWidth();
    // Blocking the slider's signals stops setValue from firing valueChanged, which would write the
    // width back into the settings.
    const QSignalBlocker blocker(m_width);
    // The slider holds whole points, so the value is rounded; the caption gets the unrounded width
    // and rounds it the same way.
    m_width->setValue(int(std::llround(width)));
    m_widthText->setText(widthCaption(width));
}

} // namespace pindory
