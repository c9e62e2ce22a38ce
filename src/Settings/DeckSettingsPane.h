#pragma once

#include "SettingsEnums.h"
#include "SettingsPaneChrome.h"

#include <map>
#include <memory>

class QLabel;
class QSlider;

namespace pindory {

class AppSettings;
class DeckEdgePreview;
class SettingsColorSwatch;
class SettingsLabeledToggle;
class SettingsSegmentedPicker;

// The "Deck" pane: the edge with its miniature preview, the fan mode, keeping
// the deck open, showing it over full-screen applications, the default colour
// of new notes and the fan card width. Every control shows one preference and
// assigns it at once; the pane follows the preferences when they change elsewhere.
class DeckSettingsPane : public SettingsPaneChrome {
    Q_OBJECT
public:
    static constexpr int pickerMaximumWidth = 180;

    explicit DeckSettingsPane(std::shared_ptr<AppSettings> settings, QWidget* parent = nullptr);

    SettingsSegmentedPicker* edgePicker() const { return m_edge; }
    DeckEdgePreview* edgePreview() const { return m_preview; }
    SettingsSegmentedPicker* fanModePicker() const { return m_fanMode; }
    SettingsLabeledToggle* keepOpenToggle() const { return m_keepOpen; }
    SettingsLabeledToggle* overFullscreenToggle() const { return m_overFullscreen; }
    SettingsColorSwatch* swatch(DefaultNoteColor value) const { return m_swatches.at(value); }
    QSlider* widthSlider() const { return m_width; }
    QLabel* widthText() const { return m_widthText; }

    // The width as shown: rounded half away from zero, then " pt".
    static QString widthCaption(double points);

private:
    QWidget* buildEdgeRow();
    QWidget* buildSwatchRow();
    QWidget* buildWidthControl();
    void syncEdge();
    void syncFanMode();
    void syncDefaultColor();
    void syncWidth();

    std::shared_ptr<AppSettings> m_settings;
    SettingsSegmentedPicker* m_edge = nullptr;
    DeckEdgePreview* m_preview = nullptr;
    SettingsSegmentedPicker* m_fanMode = nullptr;
    SettingsLabeledToggle* m_keepOpen = nullptr;
    SettingsLabeledToggle* m_overFullscreen = nullptr;
    std::map<DefaultNoteColor, SettingsColorSwatch*> m_swatches;
    QSlider* m_width = nullptr;
    QLabel* m_widthText = nullptr;
};

} // namespace pindory
