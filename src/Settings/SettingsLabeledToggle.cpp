#include "SettingsLabeledToggle.h"

#include "SettingsStyle.h"
#include "SettingsSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pindory {

SettingsLabeledToggle::SettingsLabeledToggle(const QString& title, const QString& hint, std::function<bool()> isOn,
                                             std::function<void(bool)> setOn, QWidget* parent)
    : QWidget(parent)
    , m_isOn(std::move(isOn))
    , m_setOn(std::move(setOn))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto* label = new QVBoxLayout;
    label->setSpacing(2);
    m_title = SettingsStyle::bodyLabel(title, this);
    m_hint = SettingsStyle::hintLabel(hint, this);
    label->addWidget(m_title);
    label->addWidget(m_hint);
    row->addLayout(label, 1);

    m_switch = new SettingsSwitch(this);
    m_switch->setAccessibleName(title);
    m_switch->setAccessibleDescription(hint);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);

    connect(m_switch, &SettingsSwitch::clicked, this, [this](bool checked) {
        m_setOn(checked);
        sync();
    });
    sync();
}

void SettingsLabeledToggle::sync()
{
    m_switch->setChecked(m_isOn());
}

} // namespace pindory
