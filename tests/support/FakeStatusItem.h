#pragma once

#include "StatusItem.h"

#include <QMenu>
#include <QPointer>

namespace pindory {

// A status item that records what it is given; whether its panel shows the
// title is set by the test, and a change is announced as the real item does.
class FakeStatusItem : public StatusItem {
    Q_OBJECT
public:
    using StatusItem::StatusItem;

    void setIcon(const QIcon& icon) override { m_icon = icon; }
    QIcon icon() const override { return m_icon; }
    void setToolTip(const QString& text) override { m_toolTip = text; }
    QString toolTip() const override { return m_toolTip; }
    void setMenu(QMenu* menu) override { m_menu = menu; }
    QMenu* menu() const override { return m_menu; }
    void setTitle(const QString& title) override { m_title = title; }
    QString title() const override { return m_title; }
    bool showsTitle() const override { return m_showsTitle; }
    bool isAvailable() const override { return true; }
    void show() override { m_shown = true; }
    void hide() override { m_shown = false; }

    bool isShown() const { return m_shown; }
    // As when the panel changes under the item.
    void setShowsTitle(bool shows)
    {
        if (shows != m_showsTitle) {
            m_showsTitle = shows;
            Q_EMIT showsTitleChanged(shows);
        }
    }

private:
    QIcon m_icon;
    QString m_toolTip;
    QPointer<QMenu> m_menu;
    QString m_title;
    bool m_showsTitle = true;
    bool m_shown = false;
};

} // namespace pindory
