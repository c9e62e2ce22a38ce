/*
 * Lays out the sidebar, a one-pixel divider and a detail area, and keeps one pane view in the
 * detail area. Sidebar clicks and keys reach setPane, which records the pane and calls showPane.
 * showPane syncs the sidebar's highlight, then deletes the old view and builds a new one through
 * makePane. The shared settings, workspace and status item are kept only to hand to each new pane.
 */
#include "SettingsRootView.h"

#include "AboutSettingsPane.h"
#include "DataSettingsPane.h"
#include "DeckSettingsPane.h"
#include "GeneralSettingsPane.h"
#include "SettingsSidebar.h"
#include "SettingsSidebarRow.h"
#include "SettingsStyle.h"
#include "ShortcutsSettingsPane.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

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
    m_sidebar = new SettingsSidebar(this);
    m_sidebar->setFixedWidth(sidebarWidth);
    m_sidebar->setAutoFillBackground(true);
    QPalette background = m_sidebar->palette();
    background.setColor(QPalette::Window, QColor::fromRgbF(0.894f, 0.894f, 0.894f));
    m_sidebar->setPalette(background);
    connect(m_sidebar, &SettingsSidebar::paneChosen, this, &SettingsRootView::setPane);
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
    // Builds the General view, since m_pane starts on general and m_paneView is still null.
    showPane();
}

SettingsSidebarRow* SettingsRootView::sidebarRow(SettingsPane pane) const
{
    return m_sidebar->row(pane);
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
    // The null check lets a call rebuild the view after it was destroyed elsewhere, because the
    // QPointer then reads null.
    if (pane == m_pane && m_paneView) {
        return;
    }
    m_pane = pane;
    showPane();
}

void SettingsRootView::stepPane(int step)
{
    const auto& panes = SettingsPanes::allCases;
    const int count = int(panes.size());
    const int at = int(std::find(panes.begin(), panes.end(), m_pane) - panes.begin());
    // Wraps both ways, and the double modulo keeps a negative sum in range: at 0 with step -1,
    // ((-1 % 5) + 5) % 5 = 4, which is About; at 4 with step 1 the result is 0.
    setPane(panes.at(std::size_t(((at + step) % count + count) % count)));
}

void SettingsRootView::showPane()
{
    m_sidebar->setCurrent(m_pane);
    // The focus does not go with the old pane: the sidebar keeps it.
    if (m_paneView && m_paneView->isAncestorOf(QApplication::focusWidget())) {
        m_sidebar->setFocus(Qt::OtherFocusReason);
    }
    // On the first call m_paneView is null and this does nothing; the focus check above ran while
    // the old view and its focused widget still existed.
    delete m_paneView;
    m_paneView = makePane(m_pane, m_settings, m_workspace, m_statusItem);
    m_paneView->setParent(m_detail);
    m_detail->layout()->addWidget(m_paneView);
    m_paneView->show();
}

} // namespace pindory
