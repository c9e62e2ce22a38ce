#pragma once

#include "ScreenCatalog.h"

#include <QtGlobal>

class QScreen;

namespace pindory {

// The screens of QGuiApplication. A screen's number is the FNV-1a 32-bit hash
// of its manufacturer, model, serial number and name (UTF-8, each followed by a
// zero byte), so it stays the same across runs and reconnections; a screen for
// which all four are empty has no number.
class QtScreenCatalog : public ScreenCatalog {
    Q_OBJECT
public:
    explicit QtScreenCatalog(QObject* parent = nullptr);

    QList<Screen> screens() const override;
    std::optional<Screen> mainScreen() const override;
    QPointF mouseLocation() const override;
    std::optional<Screen> screenOf(const QWidget* window) const override;

    static Screen screen(const QScreen& qtScreen);
    static std::optional<quint32> screenNumber(
        const QString& manufacturer, const QString& model, const QString& serialNumber, const QString& name);

private:
    void watch(QScreen* qtScreen);
};

} // namespace pindory
