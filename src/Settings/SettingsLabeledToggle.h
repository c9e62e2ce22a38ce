#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace pindory {

class SettingsSwitch;

// A toggle row: a title with a caption hint under it (wrapping over as many
// lines as it needs) and a switch at the trailing end. The switch is bound to
// one Boolean: it shows what isOn() returns, and a click hands the new state
// to setOn() and then shows isOn() again (which may have refused it).
class SettingsLabeledToggle : public QWidget {
    Q_OBJECT
public:
    SettingsLabeledToggle(const QString& title, const QString& hint, std::function<bool()> isOn,
                          std::function<void(bool)> setOn, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLabel* hintLabel() const { return m_hint; }
    SettingsSwitch* toggle() const { return m_switch; }

    // Shows the bound value again (call it when the value changes elsewhere).
    void sync();
    // A reason the switch cannot work here: the switch is disabled, still
    // showing the bound value, and the reason shows under the hint. Empty: the
    // switch works.
    void setUnavailableReason(const QString& reason);
    QLabel* reasonLabel() const { return m_reason; }

private:
    std::function<bool()> m_isOn;
    std::function<void(bool)> m_setOn;
    QLabel* m_title = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_reason = nullptr;
    SettingsSwitch* m_switch = nullptr;
};

} // namespace pindory
