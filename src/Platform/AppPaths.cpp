/*
 * Resolves the XDG data and config folders from their environment variables, falling back to paths
 * under home. Only the data folder is created, and it throws when it cannot be found or made.
 */
#include "AppPaths.h"

#include <QDir>
#include <QFileInfo>

namespace pindory {

namespace {

QString xdgDirectory(const char* variable, const QString& fallbackUnderHome)
{
    const QString value = qEnvironmentVariable(variable);
    // The XDG rules ignore relative paths.
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) {
        return QDir::cleanPath(value);
    }
    const QString home = QDir::homePath();
    // Without a home path there is no fallback, so the caller gets an empty string.
    if (home.isEmpty()) {
        return {};
    }
    return QDir::cleanPath(home + QLatin1Char('/') + fallbackUnderHome);
}

} // namespace

QString AppPaths::applicationSupportDirectory()
{
    const QString dir = xdgDirectory("XDG_DATA_HOME", QStringLiteral(".local/share"));
    if (dir.isEmpty()) {
        throw PlatformFileError("no home directory for the application data");
    }
    // mkpath also makes missing parents, and it runs only when no directory is there yet.
    if (!QFileInfo(dir).isDir() && !QDir().mkpath(dir)) {
        throw PlatformFileError("cannot create the application data directory");
    }
    return dir;
}

QString AppPaths::configDirectory()
{
    return xdgDirectory("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

} // namespace pindory
