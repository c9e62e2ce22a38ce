/*
 * Wraps a switch in a row with a title and a hint, forwards the switch's clicked signal as
 * toggled, and can disable the switch while showing a reason.
 */
#include "SettingsLabeledToggle.h"

#include "SettingsStyle.h"
#include "SettingsSwitch.h"

#include <QBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pindory {

SettingsLabeledToggle::SettingsLabeledToggle(const QString& title, const QString& hint, QWidget* parent)
    : QWidget(parent)
{
    m_switch = new SettingsSwitch;
    m_switch->setAccessibleName(title);
    m_switch->setAccessibleDescription(hint);
    QWidget* row = SettingsStyle::trailingControlRow(title, hint, m_switch, this);
    // Relies on the row making the title and the hint its first two direct QLabel children, in
    // that order.
    const QList<QLabel*> labels = row->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    m_title = labels.at(0);
    m_hint = labels.at(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row);

    connect(m_switch, &SettingsSwitch::clicked, this, &SettingsLabeledToggle::toggled);
}

bool SettingsLabeledToggle::isChecked() const
{
    return m_switch->isChecked();
}

void SettingsLabeledToggle::setChecked(bool on)
{
    m_switch->setChecked(on);
}

void SettingsLabeledToggle::setUnavailableReason(const QString& reason)
{
    // The reason label is created once, on the first call, and reused after that.
    if (!m_reason) {
        // Under the hint, in the row's text column.
        m_reason = SettingsStyle::hintLabel(QString(), m_hint->parentWidget());
        m_reason->setObjectName(QStringLiteral("unavailableReason"));
        if (auto* text = qobject_cast<QBoxLayout*>(m_hint->parentWidget()->layout()->itemAt(0)->layout())) {
            text->addWidget(m_reason);
        }
    }
    m_reason->setText(reason);
    m_reason->setVisible(!reason.isEmpty());
    // Only the enabled state changes; the switch's checked state is left as it is.
    m_switch->setEnabled(reason.isEmpty());
}

} // namespace pindory
