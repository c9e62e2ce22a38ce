// GIO first: its headers use the names that Qt's keywords would take.
#include <gio/gio.h>

#include "DesktopWorkspace.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pindory;

// Reduce motion follows the desktop's enable-animations setting, read at start
// and followed on every change. The in-memory GSettings backend keeps the test
// away from the user's own settings.
TEST(DesktopWorkspaceTest, ReduceMotionFollowsTheAnimationsSetting)
{
    qputenv("GSETTINGS_BACKEND", "memory");
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema
        = source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE) : nullptr;
    if (!schema) {
        GTEST_SKIP() << "the GNOME interface schema is not installed";
    }
    g_settings_schema_unref(schema);
    GSettings* settings = g_settings_new("org.gnome.desktop.interface");
    g_settings_set_boolean(settings, "enable-animations", FALSE);

    DesktopWorkspace workspace;
    EXPECT_TRUE(workspace.reduceMotion());

    QSignalSpy changed(&workspace, &Workspace::reduceMotionChanged);
    g_settings_set_boolean(settings, "enable-animations", TRUE);
    for (int i = 0; i < 20 && changed.isEmpty(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_EQ(changed.count(), 1);
    EXPECT_FALSE(changed.first().first().toBool());
    EXPECT_FALSE(workspace.reduceMotion());

    // The same value again is no change.
    g_settings_set_boolean(settings, "enable-animations", TRUE);
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
    g_object_unref(settings);
}
