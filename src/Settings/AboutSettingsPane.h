#pragma once

#include "BundleInfo.h"
#include "SettingsPaneChrome.h"

class QLabel;

namespace pindory {

// The "About" pane: the paper mark, the application's name and version, and a
// short statement of how the notes are kept. No actions.
class AboutSettingsPane : public SettingsPaneChrome {
    Q_OBJECT
public:
    explicit AboutSettingsPane(const BundleInfo& info = BundleInfo::current(), QWidget* parent = nullptr);

    // The display name when there is one (even empty), else the name, else "Pindory".
    static QString appName(const BundleInfo& info);
    // "Version <short>" (short "0" when missing), then " (<build>)" when the build is not empty.
    static QString versionLine(const BundleInfo& info);
    // The four sentences of the privacy paragraph, joined by spaces.
    static QString privacyText();

    QLabel* nameLabel() const { return m_name; }
    QLabel* versionLabel() const { return m_version; }
    QLabel* privacyLabel() const { return m_privacy; }

private:
    QLabel* m_name = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_privacy = nullptr;
};

} // namespace pindory
