#pragma once

#include "Screen.h"

#include <QList>
#include <QObject>
#include <QPointF>

#include <memory>
#include <optional>

namespace pindory {

class ScreenCatalog;

// The application's view of the attached displays: the screens in the
// platform's order (primary first), the main screen, the pointer, and one
// changed() signal at once for every change of the screen list: a screen added
// or removed, a screen's geometry or usable area changed, or another screen
// made primary. The several signals Qt sends for one change give one changed():
// a signal after which the list is as it was before emits nothing. It rebuilds
// nothing itself.
class DisplayCatalog : public QObject {
    Q_OBJECT
public:
    // Over the screens of the running application.
    explicit DisplayCatalog(QObject* parent = nullptr);
    // Over a given catalog (tests pass a fake); the catalog must outlive this.
    explicit DisplayCatalog(ScreenCatalog& screens, QObject* parent = nullptr);
    ~DisplayCatalog() override;

    QList<Screen> screens() const;
    std::optional<Screen> mainScreen() const;
    // The pointer, in application coordinates.
    QPointF mouseLocation() const;
    ScreenCatalog& screenCatalog() const { return *m_screens; }

Q_SIGNALS:
    void changed();

private:
    void screenParametersChanged();

    std::unique_ptr<ScreenCatalog> m_owned;
    ScreenCatalog* m_screens;
    QList<Screen> m_lastScreens;
};

} // namespace pindory
