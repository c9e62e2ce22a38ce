#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace pindory {

class SettingsSwitch;

// A toggle row: a title with a caption hint under it (wrapping over as many
// lines as it needs) and a switch at the trailing end. A click on the switch
// signals toggled() with the state asked for; the owner applies it and shows
// the state it then holds with setChecked() (it may have refused the change).
class SettingsLabeledToggle : public QWidget {
    Q_OBJECT
public:
    SettingsLabeledToggle(const QString& title, const QString& hint, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLabel* hintLabel() const { return m_hint; }
    SettingsSwitch* toggle() const { return m_switch; }

    bool isChecked() const;
    // Shows a Boolean of object: its value() now and after every changed
    // signal; a click hands the new state to set() and then shows value() again.
    template <typename Object>
    void bind(Object* object, bool (Object::*value)() const, void (Object::*set)(bool), void (Object::*changed)(bool))
    {
        setChecked((object->*value)());
        connect(this, &SettingsLabeledToggle::toggled, object, [this, object, value, set](bool on) {
            (object->*set)(on);
            setChecked((object->*value)());
        });
        connect(object, changed, this, &SettingsLabeledToggle::setChecked);
    }

    // A reason the switch cannot work here: the switch is disabled, still
    // showing the bound value, and the reason shows under the hint. Empty: the
    // switch works.
    void setUnavailableReason(const QString& reason);
    QLabel* reasonLabel() const { return m_reason; }

public Q_SLOTS:
    // Shows a state; signals nothing.
    void setChecked(bool on);

Q_SIGNALS:
    // The user flipped the switch to on.
    void toggled(bool on);

private:
    QLabel* m_title = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_reason = nullptr;
    SettingsSwitch* m_switch = nullptr;
};

} // namespace pindory
