#pragma once

#include "SettingsPaneChrome.h"
#include "Workspace.h"

#include <QString>

#include <memory>
#include <optional>

class QLabel;
class QMessageBox;
class QPushButton;

namespace pindory {

class AppSettings;

// The "Data" pane: where the notes database lives (with a button that shows it
// in the file manager), the export that is still to come (always disabled),
// and resetting the preferences to their defaults after a confirmation.
class DataSettingsPane : public SettingsPaneChrome {
    Q_OBJECT
public:
    // Asks the user to confirm the reset.
    class ResetConfirmation {
    public:
        virtual ~ResetConfirmation() = default;
        // True means "Reset".
        virtual bool confirmReset(QWidget* parent) = 0;
    };

    // By default the database path is PindoryDatabase::filePath() (none when
    // that cannot be determined) and the confirmation is the alert of
    // makeResetAlert().
    explicit DataSettingsPane(std::shared_ptr<AppSettings> settings, Workspace& workspace, QWidget* parent = nullptr);

    // Where the database file is; none when that cannot be determined.
    void setDatabasePath(const std::optional<QString>& path);
    // Not owned; it outlives the pane. Null: the alert of makeResetAlert().
    void setResetConfirmation(ResetConfirmation* confirmation);

    // The path as shown: the home folder written "~", or "—" when there is no location.
    QString displayPath() const;
    // "~" plus the rest when path lies inside home, else path unchanged.
    static QString abbreviatedPath(const QString& path, const QString& home);
    // Shows the database file in the file manager, or its folder when the file
    // is missing; nothing when there is no location.
    void revealDatabase();
    // Asks for confirmation, then resets the preferences when the user chose "Reset".
    void requestReset();
    // True only while the reset confirmation is up.
    bool isConfirmingReset() const { return m_confirmReset; }

    // The reset confirmation alert: "Reset settings?" with "Cancel" and "Reset".
    static std::unique_ptr<QMessageBox> makeResetAlert(QWidget* parent);

    QLabel* pathLabel() const { return m_path; }
    QPushButton* revealButton() const { return m_reveal; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* resetButton() const { return m_reset; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* textBlock(const QString& title, const QString& hint);
    QWidget* buttonRow(const QString& title, const QString& hint, QPushButton* button);
    void refreshPath();

    std::shared_ptr<AppSettings> m_settings;
    Workspace& m_workspace;
    std::optional<QString> m_databasePath;
    ResetConfirmation* m_confirmation = nullptr;
    bool m_confirmReset = false;
    QLabel* m_path = nullptr;
    QPushButton* m_reveal = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_reset = nullptr;
};

} // namespace pindory
