#pragma once

#include "SettingsFontFace.h"
#include "SettingsPaneChrome.h"

#include <map>
#include <memory>

namespace pindory {

class AppSettings;
class SettingsFontTile;
class SettingsLabeledToggle;
class SettingsSegmentedPicker;
class StatusItem;

// The "General" pane: launch at login and the name in the panel, then the
// note text size, the face grid and the saved label. Every control shows one
// preference and assigns it at once; the pane follows the preferences when
// they change elsewhere. Where the running panel shows icons only (as the
// status item tells, following the panel while it changes), the name's
// switch is disabled with a hint saying so; the preference stays as stored.
class GeneralSettingsPane : public SettingsPaneChrome {
    Q_OBJECT
public:
    static const QString iconsOnlyHint;

    explicit GeneralSettingsPane(
        std::shared_ptr<AppSettings> settings, StatusItem* statusItem = nullptr, QWidget* parent = nullptr);

    SettingsLabeledToggle* launchAtLoginToggle() const { return m_launchAtLogin; }
    SettingsLabeledToggle* menuBarTitleToggle() const { return m_menuBarTitle; }
    SettingsSegmentedPicker* textSizePicker() const { return m_textSize; }
    SettingsFontTile* fontTile(SettingsFontFace face) const { return m_tiles.at(face); }
    SettingsLabeledToggle* savedLabelToggle() const { return m_savedLabel; }

    // The face whose tile shows as selected: the font preference's face, else Rounded.
    SettingsFontFace selectedFace() const;
    // The caption of a text-size segment: the size truncated to a whole number.
    static QString textSizeCaption(double points);

private:
    QWidget* buildFontGrid();
    void syncTextSize();
    void syncFontGrid();
    void syncPanelTitle(bool panelShowsTitle);

    std::shared_ptr<AppSettings> m_settings;
    SettingsLabeledToggle* m_launchAtLogin = nullptr;
    SettingsLabeledToggle* m_menuBarTitle = nullptr;
    SettingsSegmentedPicker* m_textSize = nullptr;
    std::map<SettingsFontFace, SettingsFontTile*> m_tiles;
    SettingsLabeledToggle* m_savedLabel = nullptr;
};

} // namespace pindory
