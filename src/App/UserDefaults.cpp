/*
 * Reads and writes single boolean flags in an INI file, opening a fresh QSettings on each call so
 * no value is kept between calls.
 */
#include "UserDefaults.h"

#include "AppPaths.h"
#include "BundleInfo.h"

#include <QSettings>

namespace pindory {

QString UserDefaults::standardPath()
{
    return AppPaths::configDirectory() + QStringLiteral("/Pindory/") + BundleInfo::current().identifier
        + QStringLiteral(".conf");
}

UserDefaults::UserDefaults(QString filePath)
    : m_filePath(std::move(filePath))
{
}

bool UserDefaults::boolForKey(const QString& key) const
{
    const QSettings file(m_filePath, QSettings::IniFormat);
    const QVariant value = file.value(key);
    // A value typed bool is returned as is; text read from the file counts as true only when it is
    // exactly "true", so "True" or "1" read as false.
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool();
    }
    const QString text = value.toString();
    return text == QLatin1String("true");
}

bool UserDefaults::setBool(const QString& key, bool value)
{
    QSettings file(m_filePath, QSettings::IniFormat);
    file.setValue(key, value);
    // sync() writes now, so status() can report a failed write.
    file.sync();
    return file.status() == QSettings::NoError;
}

} // namespace pindory
