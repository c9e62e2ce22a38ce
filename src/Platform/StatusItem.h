#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

class QMenu;

namespace pindory {

// The application's item in the desktop's panel: an icon with a tooltip and a
// menu, and a title that the panel may show beside the icon. Main thread only.
class StatusItem : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~StatusItem() override = default;

    virtual void setIcon(const QIcon& icon) = 0;
    virtual QIcon icon() const = 0;
    virtual void setToolTip(const QString& text) = 0;
    virtual QString toolTip() const = 0;
    // The menu the item opens; the caller keeps it alive while the item has it.
    virtual void setMenu(QMenu* menu) = 0;
    virtual QMenu* menu() const = 0;
    // The text beside the icon, empty for none. It is kept where the panel
    // shows none, and shown once the item moves to a panel that does.
    virtual void setTitle(const QString& title) = 0;
    virtual QString title() const = 0;
    // Whether the panel that hosts the item now can show its title.
    virtual bool showsTitle() const = 0;
    // Whether a panel is there to host the item now.
    virtual bool isAvailable() const = 0;
    // Puts the item up in the panel (again, after a panel appeared) or takes it away.
    virtual void show() = 0;
    virtual void hide() = 0;

Q_SIGNALS:
    // A plain click on the item, where the panel leaves the click to it.
    void activated();
    // The panel that hosts the item changed what it can show.
    void showsTitleChanged(bool showsTitle);
};

} // namespace pindory
