#pragma once

#include "Workspace.h"

#include <memory>

namespace pindory {

// The workspace on a freedesktop desktop: addresses go to QDesktopServices, files
// are revealed through the org.freedesktop.FileManager1 D-Bus service (else their
// folder is opened), and reduce motion follows the GNOME interface setting
// enable-animations when its schema is installed (else it is off).
class DesktopWorkspace : public Workspace {
    Q_OBJECT
public:
    explicit DesktopWorkspace(QObject* parent = nullptr);
    ~DesktopWorkspace() override;

    void openUrl(const QUrl& url) override;
    void revealFile(const QString& path) override;
    bool reduceMotion() const override { return m_reduceMotion; }

    // The process-wide desktop workspace (created on first use; needs a QGuiApplication).
    static Workspace& system();

private:
    struct Settings;
    void readReduceMotion();

    std::unique_ptr<Settings> m_settings;
    bool m_reduceMotion = false;
};

} // namespace pindory
