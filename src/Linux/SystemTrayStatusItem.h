#pragma once

#include "StatusItem.h"

#include <memory>

class QSystemTrayIcon;

namespace pindory {

// The status item as an icon embedded in the system tray (XEmbed, through
// QSystemTrayIcon). Trays of this kind draw the icon alone: the title is kept
// but never shown.
class SystemTrayStatusItem : public StatusItem {
    Q_OBJECT
public:
    explicit SystemTrayStatusItem(QObject* parent = nullptr);
    ~SystemTrayStatusItem() override;

    void setIcon(const QIcon& icon) override;
    QIcon icon() const override;
    void setToolTip(const QString& text) override;
    QString toolTip() const override;
    void setMenu(QMenu* menu) override;
    QMenu* menu() const override;
    void setTitle(const QString& title) override { m_title = title; }
    QString title() const override { return m_title; }
    bool showsTitle() const override { return false; }
    bool isAvailable() const override;
    void show() override;
    void hide() override;

    QSystemTrayIcon* trayIcon() const { return m_icon.get(); }

private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
    QString m_title;
};

} // namespace pindory
