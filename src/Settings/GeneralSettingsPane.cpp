/*
 * Builds the General pane from two sections, Startup and Notes, whose controls read and write one
 * shared AppSettings. The three toggles are bound to their getter, setter and change signal. The
 * text-size picker and the face tiles write their preference when activated and then resync, while
 * textSizeChanged and fontNameChanged resync them when the preference changes elsewhere. When a
 * status item is given, its showsTitleChanged signal decides whether the panel-name switch can be
 * used.
 */
#include "GeneralSettingsPane.h"

#include "AppSettings.h"
#include "SettingsFontTile.h"
#include "SettingsFormSection.h"
#include "SettingsLabeledToggle.h"
#include "SettingsSegmentedPicker.h"
#include "SettingsStyle.h"
#include "StatusItem.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace pindory {

const QString GeneralSettingsPane::iconsOnlyHint = QStringLiteral("This panel shows icons only.");

GeneralSettingsPane::GeneralSettingsPane(std::shared_ptr<AppSettings> settings, StatusItem* statusItem, QWidget* parent)
    : SettingsPaneChrome(QStringLiteral("General"), parent)
    , m_settings(std::move(settings))
{
    // A raw pointer for the bindings and connections; m_settings keeps the object alive while the
    // pane exists.
    AppSettings* prefs = m_settings.get();

    SettingsFormSection* startup = addSection(QStringLiteral("Startup"));
    m_launchAtLogin = new SettingsLabeledToggle(QStringLiteral("Launch at Login"),
        QStringLiteral(
            "Open Pindory when you log in. The pill appears on the docked edge — there is no taskbar entry."));
    startup->addRow(m_launchAtLogin);
    m_menuBarTitle = new SettingsLabeledToggle(QStringLiteral("Show name in the panel"),
        QStringLiteral("Show the word Pindory beside the status item. The icon always stays."));
    startup->addRow(m_menuBarTitle);

    SettingsFormSection* notes = addSection(QStringLiteral("Notes"));
    QStringList sizeCaptions;
    // Captions follow textSizeChoices in order, so segment i stands for textSizeChoices[i]; the
    // activated handler below relies on that.
    for (const double size : AppSettings::textSizeChoices) {
        sizeCaptions.append(textSizeCaption(size));
    }
    m_textSize = new SettingsSegmentedPicker(QStringLiteral("Text size"), sizeCaptions);
    notes->addRow(SettingsStyle::labelledControl(QStringLiteral("Text size"),
        QStringLiteral("Body size on open notes. The title stays 16 pt."), m_textSize, this));
    notes->addRow(SettingsStyle::labelledControl(
        QStringLiteral("Handwriting"), QStringLiteral("Face used for title and body."), buildFontGrid(), this));
    m_savedLabel = new SettingsLabeledToggle(QStringLiteral("Show “Saved • now”"),
        QStringLiteral("Status under the title after autosave, then “Saved • 5s ago”."));
    notes->addRow(m_savedLabel);

    connect(m_textSize, &SettingsSegmentedPicker::activated, this, [this](int index) {
        m_settings->setTextSize(AppSettings::textSizeChoices.at(std::size_t(index)));
        // Reselects from the stored value so the picker shows what the preference now holds.
        syncTextSize();
    });
    m_launchAtLogin->bind(
        prefs, &AppSettings::launchAtLogin, &AppSettings::setLaunchAtLogin, &AppSettings::launchAtLoginChanged);
    m_menuBarTitle->bind(prefs, &AppSettings::showMenuBarTitle, &AppSettings::setShowMenuBarTitle,
        &AppSettings::showMenuBarTitleChanged);
    m_savedLabel->bind(
        prefs, &AppSettings::showSavedLabel, &AppSettings::setShowSavedLabel, &AppSettings::showSavedLabelChanged);
    connect(prefs, &AppSettings::textSizeChanged, this, &GeneralSettingsPane::syncTextSize);
    connect(prefs, &AppSettings::fontNameChanged, this, &GeneralSettingsPane::syncFontGrid);
    // Sets the initial state; after this only the signals above update the picker and the grid.
    syncTextSize();
    syncFontGrid();
    // Without a status item the panel-name switch is never given a reason, so it stays enabled.
    if (statusItem) {
        connect(statusItem, &StatusItem::showsTitleChanged, this, &GeneralSettingsPane::syncPanelTitle);
        syncPanelTitle(statusItem->showsTitle());
    }
}

QString GeneralSettingsPane::textSizeCaption(double points)
{
    // Truncated toward zero, so 13.5 shows as "13".
    return QString::number(static_cast<long long>(std::trunc(points)));
}

QWidget* GeneralSettingsPane::buildFontGrid()
{
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setVerticalSpacing(8);
    layout->setHorizontalSpacing(8);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    // With equal stretch and a 10-point minimum, the two columns share the width evenly and tiles
    // may narrow down to their own 10-point minimum width.
    layout->setColumnMinimumWidth(0, 10);
    layout->setColumnMinimumWidth(1, 10);
    int index = 0;
    for (const SettingsFontFace face : SettingsFontFaces::allCases) {
        auto* tile = new SettingsFontTile(face, grid);
        // Two tiles per row in allCases order: Rounded and System on the first row, Serif and
        // Monospaced on the second.
        layout->addWidget(tile, index / 2, index % 2);
        m_tiles[face] = tile;
        connect(tile, &SettingsFontTile::clicked, this, [this, face] {
            m_settings->setFontName(SettingsFontFaces::rawValue(face));
            syncFontGrid();
        });
        ++index;
    }
    grid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return grid;
}

SettingsFontFace GeneralSettingsPane::selectedFace() const
{
    // An empty or unrecognised font name selects Rounded, but the stored preference is left as it
    // is.
    return SettingsFontFaces::fromRawValue(m_settings->fontName()).value_or(SettingsFontFace::rounded);
}

void GeneralSettingsPane::syncTextSize()
{
    // Stays -1 when the stored size equals none of the choices exactly.
    int selected = -1;
    for (std::size_t index = 0; index < AppSettings::textSizeChoices.size(); ++index) {
        if (AppSettings::textSizeChoices.at(index) == m_settings->textSize()) {
            selected = int(index);
        }
    }
    m_textSize->setCurrentIndex(selected);
}

void GeneralSettingsPane::syncPanelTitle(bool panelShowsTitle)
{
    // An empty reason hides the hint and enables the switch again.
    m_menuBarTitle->setUnavailableReason(panelShowsTitle ? QString() : iconsOnlyHint);
}

void GeneralSettingsPane::syncFontGrid()
{
    const SettingsFontFace selected = selectedFace();
    // Tiles never check themselves on click, so this loop is what moves the selection; exactly one
    // tile ends up checked.
    for (const auto& [face, tile] : m_tiles) {
        tile->setChecked(face == selected);
    }
}

} // namespace pindory
