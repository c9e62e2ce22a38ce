/*
 * Creates the folder given by PINDORY_SCREENSHOT_DIR when it is missing, then writes the widget's
 * grab into it as a PNG.
 */
#include "Screenshots.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace pindory::test {

QString saveScreenshot(QWidget* widget, const QString& name)
{
    const QString dir = QStringLiteral(PINDORY_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    widget->grab().save(path);
    return path;
}

} // namespace pindory::test
