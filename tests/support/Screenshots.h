#pragma once

#include <QString>

class QWidget;

namespace pindory::test {

// Saves a picture of the widget as build/screenshots/<name>.png and returns its path.
QString saveScreenshot(QWidget* widget, const QString& name);

} // namespace pindory::test
