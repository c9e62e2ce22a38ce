#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

namespace pindory {

// The desktop's workspace services the application uses: handing a web address
// to the user's browser, showing a file in the file manager, and the
// reduce-motion setting.
class Workspace : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Workspace() override = default;

    // Hands the address to the desktop to open.
    virtual void openUrl(const QUrl& url) = 0;
    // Shows the file selected in the file manager (or its folder when that is not possible).
    virtual void revealFile(const QString& path) = 0;
    // True when the user asked the desktop for less animation.
    virtual bool reduceMotion() const = 0;

Q_SIGNALS:
    void reduceMotionChanged(bool reduceMotion);
};

} // namespace pindory
