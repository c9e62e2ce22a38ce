/*
 * Builds the Data pane's three sections and handles its two working actions: revealing the
 * database file through the Workspace, and resetting AppSettings after a confirmation. The
 * database location is fetched once at construction, or set later through setDatabasePath. The
 * label is recomputed from it each time the pane is shown, so a change of home folder appears the
 * next time the pane opens. The reset asks a ResetConfirmation when one is set, and otherwise a
 * window-modal alert. m_confirmReset is true only while that question is being asked.
 */
#include "DataSettingsPane.h"

#include "AppSettings.h"
#include "PindoryDatabase.h"
#include "SettingsFormSection.h"
#include "SettingsStyle.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace pindory {

namespace {

// Shown in place of the path when the location could not be found.
const QString noPath = QStringLiteral("—");

// Any std::exception from PindoryDatabase::filePath means no location; the pane then shows noPath
// and the reveal button does nothing.
std::optional<QString> defaultDatabasePath()
{
    try {
        return PindoryDatabase::filePath();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// exec blocks until the alert is dismissed. Only the Reset button counts as consent; Cancel,
// Escape (tied to Cancel) or a dismissal with no clicked button all give false.
bool confirmWithAlert(QWidget* parent)
{
    const std::unique_ptr<QMessageBox> alert = DataSettingsPane::makeResetAlert(parent);
    alert->exec();
    return alert->clickedButton() && alert->buttonRole(alert->clickedButton()) == QMessageBox::DestructiveRole;
}

} // namespace

DataSettingsPane::DataSettingsPane(std::shared_ptr<AppSettings> settings, Workspace& workspace, QWidget* parent)
    : SettingsPaneChrome(QStringLiteral("Data"), parent)
    , m_settings(std::move(settings))
    , m_workspace(workspace)
    , m_databasePath(defaultDatabasePath())
{

    auto* database = new QWidget;
    auto* stack = new QVBoxLayout(database);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(SettingsStyle::bodyLabel(QStringLiteral("Database"), database));
    stack->addWidget(SettingsStyle::hintLabel(
        QStringLiteral("Local database. Bodies are AES-GCM; titles, colours, and dates stay plaintext so the pill "
                       "can render."),
        database));
    m_path = new QLabel(database);
    m_path->setTextFormat(Qt::PlainText);
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_path->setWordWrap(true);
    // The factor passed is 0.85 × 0.75, about 0.64.
    SettingsStyle::styleLabel(m_path, SettingsStyle::monospacedFont(10.5), SettingsStyle::primary(0.85 * 0.75));
    m_path->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(0, 0, 0, 10); border-radius: 6px; padding: 8px 10px; }"));
    stack->addWidget(m_path);
    m_reveal = SettingsStyle::pushButton(QStringLiteral("Show database in file manager"), database);
    stack->addWidget(m_reveal, 0, Qt::AlignLeft);
    addSection(QStringLiteral("On this computer"))->addRow(database);

    m_export = SettingsStyle::pushButton(QStringLiteral("Export all notes…"), nullptr);
    m_export->setEnabled(false);
    m_export->setToolTip(QStringLiteral("Coming with sync"));
    addSection(QStringLiteral("Export"))
        ->addRow(SettingsStyle::trailingControlRow(
            QStringLiteral("Export all notes…"), QStringLiteral("Coming with sync"), m_export, nullptr));

    m_reset = SettingsStyle::pushButton(QStringLiteral("Reset Settings…"), nullptr, true);
    addSection(QStringLiteral("Reset"))
        ->addRow(SettingsStyle::trailingControlRow(QStringLiteral("Reset settings"),
            QStringLiteral("Restores Pindory’s settings to their defaults. Notes are not deleted."), m_reset, nullptr));

    connect(m_reveal, &QPushButton::clicked, this, &DataSettingsPane::revealDatabase);
    connect(m_reset, &QPushButton::clicked, this, &DataSettingsPane::requestReset);
    // Fills the path label once at build time; showEvent fills it again each time the pane
    // appears.
    refreshPath();
}

void DataSettingsPane::setDatabasePath(const std::optional<QString>& path)
{
    m_databasePath = path;
    refreshPath();
}

void DataSettingsPane::setResetConfirmation(ResetConfirmation* confirmation)
{
    m_confirmation = confirmation;
}

QString DataSettingsPane::abbreviatedPath(const QString& path, const QString& home)
{
    // Only a whole folder name counts: "/home/al" does not hold "/home/alice/...".
    QString folder = home;
    // Trailing slashes are trimmed, but a lone "/" is kept; for example "/home/alice/" becomes
    // "/home/alice".
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    // An empty or root home would make every absolute path look like it lies inside it, so the
    // path is left unchanged.
    if (folder.isEmpty() || folder == QLatin1String("/")) {
        return path;
    }
    // With home "/home/alice", the path "/home/alice/.local/db" gives "~/.local/db" and
    // "/home/alice" alone gives "~". "/home/alicia/db" fails both tests and stays whole.
    if (path == folder || path.startsWith(folder + QLatin1Char('/'))) {
        return QStringLiteral("~") + path.mid(folder.size());
    }
    return path;
}

QString DataSettingsPane::displayPath() const
{
    if (!m_databasePath) {
        return noPath;
    }
    return abbreviatedPath(*m_databasePath, QDir::homePath());
}

void DataSettingsPane::refreshPath()
{
    m_path->setText(displayPath());
}

void DataSettingsPane::showEvent(QShowEvent* event)
{
    // QDir::homePath is read again on every show, so the text follows the current home folder.
    refreshPath();
    QWidget::showEvent(event);
}

void DataSettingsPane::revealDatabase()
{
    if (!m_databasePath) {
        return;
    }
    const QFileInfo file(*m_databasePath);
    // When the file is missing, file.path() gives its folder, so the file manager still opens
    // where the database would be.
    m_workspace.revealFile(file.exists() ? file.filePath() : file.path());
}

void DataSettingsPane::requestReset()
{
    // Set before asking and cleared afterwards, so isConfirmingReset is true only while the
    // confirmation runs, whichever confirmation is used.
    m_confirmReset = true;
    const bool confirmed = m_confirmation ? m_confirmation->confirmReset(this) : confirmWithAlert(this);
    m_confirmReset = false;
    if (confirmed) {
        m_settings->resetToDefaults();
    }
}

std::unique_ptr<QMessageBox> DataSettingsPane::makeResetAlert(QWidget* parent)
{
    // The caller owns the alert; deleting it also detaches it from its Qt parent.
    auto alert = std::make_unique<QMessageBox>(parent);
    // A dialog does not take its parent's palette; it is drawn light as well.
    alert->setPalette(SettingsStyle::lightPalette());
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowTitle(QStringLiteral("Reset settings?"));
    alert->setText(QStringLiteral("Reset settings?"));
    alert->setInformativeText(
        QStringLiteral("This restores Pindory’s settings to their defaults. Your notes are not deleted."));
    QPushButton* cancel = alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    alert->addButton(QStringLiteral("Reset"), QMessageBox::DestructiveRole);
    // Cancel is both the default and the escape button, so neither Return nor Escape resets
    // anything.
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    // It blocks the settings window only: note windows, decks and the tray
    // menu stay usable while the question is up.
    alert->setWindowModality(Qt::WindowModal);
    return alert;
}

} // namespace pindory
