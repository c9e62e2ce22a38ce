#include "SettingsRootView.h"

#include "AboutSettingsPane.h"
#include "DataSettingsPane.h"
#include "DeckSettingsPane.h"
#include "GeneralSettingsPane.h"
#include "SettingsSidebarRow.h"
#include "SettingsStyle.h"
#include "ShortcutsSettingsPane.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pindory {

SettingsRootView::SettingsRootView(
    std::shared_ptr<AppSettings> settings, Workspace& workspace, StatusItem* statusItem, QWidget* parent)
    : QWidget(parent)
    , m_settings(std::move(settings))
    , m_workspace(workspace)
    , m_statusItem(statusItem)
{
    setMinimumSize(640, 480);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_sidebar = buildSidebar();
    layout->addWidget(m_sidebar);

    auto* divider = new QFrame(this);
    divider->setFixedWidth(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, QColor(0, 0, 0, 26));
    divider->setPalette(dividerPalette);
    layout->addWidget(divider);

    m_detail = new QWidget(this);
    auto* detailLayout = new QVBoxLayout(m_detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_detail, 1);
    showPane();
}

QWidget* SettingsRootView::buildSidebar()
{
    auto* sidebar = new QWidget(this);
    sidebar->setFixedWidth(sidebarWidth);
    sidebar->setAccessibleName(QStringLiteral("Settings sections"));
    sidebar->setAutoFillBackground(true);
    QPalette background = sidebar->palette();
    background.setColor(QPalette::Window, QColor::fromRgbF(0.894f, 0.894f, 0.894f));
    sidebar->setPalette(background);
    auto* layout = new QVBoxLayout(sidebar);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(2);
    for (const SettingsPane pane : SettingsPanes::allCases) {
        auto* row = new SettingsSidebarRow(pane, sidebar);
        layout->addWidget(row);
        m_rows[pane] = row;
        connect(row, &SettingsSidebarRow::clicked, this, [this, pane] { setPane(pane); });
    }
    layout->addStretch(1);
    return sidebar;
}

QWidget* SettingsRootView::makePane(
    SettingsPane pane, const std::shared_ptr<AppSettings>& settings, Workspace& workspace, StatusItem* statusItem)
{
    switch (pane) {
    case SettingsPane::general:
        return new GeneralSettingsPane(settings, statusItem);
    case SettingsPane::deck:
        return new DeckSettingsPane(settings);
    case SettingsPane::shortcuts:
        return new ShortcutsSettingsPane;
    case SettingsPane::data:
        return new DataSettingsPane(settings, workspace);
    case SettingsPane::about:
        return new AboutSettingsPane;
    }
    return nullptr;
}

void SettingsRootView::setPane(SettingsPane pane)
{
    if (pane == m_pane && m_paneView) {
        return;
    }
    m_pane = pane;
    showPane();
}

void SettingsRootView::showPane()
{
    for (const auto& [pane, row] : m_rows) {
        row->setChecked(pane == m_pane);
    }
    delete m_paneView;
    m_paneView = makePane(m_pane, m_settings, m_workspace, m_statusItem);
    m_paneView->setParent(m_detail);
    m_detail->layout()->addWidget(m_paneView);
    m_paneView->show();
}

} // namespace pindory
