#pragma once

#include "Workspace.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace pindory {

// A workspace for tests: records what it was asked to open and reveal, and holds
// a reduce-motion setting that tests change with setReduceMotion().
class FakeWorkspace : public Workspace {
    Q_OBJECT
public:
    using Workspace::Workspace;

    void openUrl(const QUrl& url) override { openedUrls.append(url); }
    void revealFile(const QString& path) override { revealedFiles.append(path); }
    bool reduceMotion() const override { return m_reduceMotion; }

    // Changes the setting and signals it when it differs.
    void setReduceMotion(bool reduceMotion);

    QList<QUrl> openedUrls;
    QStringList revealedFiles;

private:
    bool m_reduceMotion = false;
};

} // namespace pindory
