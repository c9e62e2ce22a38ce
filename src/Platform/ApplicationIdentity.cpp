/*
 * Publishes the build's name and desktop-entry identifier to the Qt application object.
 */
#include "ApplicationIdentity.h"

#include "BundleInfo.h"

#include <QGuiApplication>

namespace pindory {

void ApplicationIdentity::apply(const BundleInfo& info)
{
    QGuiApplication::setApplicationName(info.name);
    QGuiApplication::setDesktopFileName(info.identifier);
}

} // namespace pindory
