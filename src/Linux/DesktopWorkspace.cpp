// GIO first: its headers use the names that Qt's keywords would take.
#include <gio/gio.h>

#include "DesktopWorkspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>

namespace pindory {

namespace {

const char* const interfaceSchema = "org.gnome.desktop.interface";
const char* const animationsKey = "enable-animations";

void openFolderOf(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace

// The GSettings object and its change handler, when the schema exists.
struct DesktopWorkspace::Settings {
    // Both fields stay zero when the schema or key is missing, and the destructor then has nothing
    // to release.
    GSettings* settings = nullptr;
    gulong handler = 0;

    ~Settings()
    {
        if (settings) {
            if (handler) {
                // The handler is disconnected before the unref, so the callback cannot reach a
                // destroyed workspace.
                g_signal_handler_disconnect(settings, handler);
            }
            g_object_unref(settings);
        }
    }
};

DesktopWorkspace::DesktopWorkspace(QObject* parent)
    : Workspace(parent)
    , m_settings(std::make_unique<Settings>())
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    // The recursive lookup is done first because GSettings aborts when an object is made for a
    // schema that is not installed.
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, interfaceSchema, TRUE) : nullptr;
    if (!schema) {
        return;
    }
    // An unknown key would make g_settings_get_boolean fail, so a schema without it is treated
    // like a missing schema.
    const bool hasKey = g_settings_schema_has_key(schema, animationsKey);
    g_settings_schema_unref(schema);
    if (!hasKey) {
        return;
    }
    m_settings->settings = g_settings_new(interfaceSchema);
    // The initial value is read before the handler is connected.
    readReduceMotion();
    m_settings->handler = g_signal_connect(m_settings->settings, "changed::enable-animations",
        G_CALLBACK(+[](GSettings*, gchar*, gpointer self) {
            auto* workspace = static_cast<DesktopWorkspace*>(self);
            const bool before = workspace->m_reduceMotion;
            workspace->readReduceMotion();
            if (workspace->m_reduceMotion != before) {
                Q_EMIT workspace->reduceMotionChanged(workspace->m_reduceMotion);
            }
        }),
        this);
}

DesktopWorkspace::~DesktopWorkspace() = default;

void DesktopWorkspace::readReduceMotion()
{
    // Reduce motion is true only when the setting exists and animations are disabled; without
    // settings it stays false.
    m_reduceMotion = m_settings->settings && !g_settings_get_boolean(m_settings->settings, animationsKey);
}

void DesktopWorkspace::openUrl(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

void DesktopWorkspace::revealFile(const QString& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolderOf(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id, which is sent empty.
    call << QStringList { QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString() } << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    // The path is captured by value because revealFile returns before the reply arrives.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [path](QDBusPendingCallWatcher* finished) {
        // Any error reply, such as no file manager owning the service, falls back to opening the
        // containing folder.
        if (QDBusPendingReply<> reply = *finished; reply.isError()) {
            openFolderOf(path);
        }
        finished->deleteLater();
    });
}

Workspace& DesktopWorkspace::system()
{
    // A function-local static is built on the first call and destroyed at program exit.
    static DesktopWorkspace workspace;
    return workspace;
}

} // namespace pindory
