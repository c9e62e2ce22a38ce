/*
 * Builds the About pane as one section row holding a vertical stack: the paper mark, the name, the
 * version line, a one-line promise and the privacy paragraph. The three texts come from static
 * helpers that read only BundleInfo. They can therefore be checked without building the pane. The
 * name, version and privacy labels are kept for the accessors.
 */
#include "AboutSettingsPane.h"

#include "AboutPaperMark.h"
#include "AccessibleGroup.h"
#include "SettingsFormSection.h"
#include "SettingsStyle.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pindory {

QString AboutSettingsPane::appName(const BundleInfo& info)
{
    // A missing value is a null text; an empty one still counts.
    if (!info.displayName.isNull()) {
        return info.displayName;
    }
    if (!info.name.isNull()) {
        return info.name;
    }
    return QStringLiteral("Pindory");
}

QString AboutSettingsPane::versionLine(const BundleInfo& info)
{
    // A null short version shows as "0", but an empty one is kept as it is.
    const QString shortVersion = info.shortVersion.isNull() ? QStringLiteral("0") : info.shortVersion;
    QString line = QStringLiteral("Version ") + shortVersion;
    // The build uses isEmpty, unlike the short version, so a null or empty build both drop the
    // parenthesised part. For example, short "1.2" with build "34" gives "Version 1.2 (34)".
    if (!info.build.isEmpty()) {
        line += QStringLiteral(" (") + info.build + QStringLiteral(")");
    }
    return line;
}

QString AboutSettingsPane::privacyText()
{
    // The sentences are joined with single spaces into one paragraph for a single wrapping label.
    return QStringList {
        QStringLiteral("Notes live in a local database on this computer."),
        QStringLiteral("Bodies are encrypted with AES-GCM; the key stays in your login keyring."),
        QStringLiteral("Notes never leave your computer."),
        QStringLiteral("There is no taskbar entry; look for the pill on the screen edge."),
    }
        .join(QLatin1Char(' '));
}

AboutSettingsPane::AboutSettingsPane(const BundleInfo& info, QWidget* parent)
    : SettingsPaneChrome(QStringLiteral("About"), parent)
{

    auto* content = new AccessibleGroup;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    auto* mark = new AboutPaperMark(content);
    // Decoration: a screen reader goes straight to the name.
    content->hideChild(mark);
    stack->addWidget(mark, 0, Qt::AlignLeft);

    m_name = new QLabel(appName(info), content);
    // Plain text, so a name taken from the bundle info is never treated as rich-text markup.
    m_name->setTextFormat(Qt::PlainText);
    QFont nameFont = SettingsStyle::systemFont(18, QFont::Bold);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    SettingsStyle::styleLabel(m_name, nameFont, SettingsStyle::primaryLabel());
    stack->addWidget(m_name);

    m_version = new QLabel(versionLine(info), content);
    m_version->setTextFormat(Qt::PlainText);
    SettingsStyle::styleLabel(m_version, SettingsStyle::systemFont(12), SettingsStyle::secondaryLabel());
    stack->addWidget(m_version);

    auto* promise = new QLabel(QStringLiteral("No account, no telemetry, local-first."), content);
    promise->setTextFormat(Qt::PlainText);
    promise->setContentsMargins(0, 2, 0, 0);
    SettingsStyle::styleLabel(promise, SettingsStyle::systemFont(13), SettingsStyle::primaryLabel());
    stack->addWidget(promise);

    // hintLabel builds the label; the styleLabel call after it sets the font and colour used in
    // this pane.
    m_privacy = SettingsStyle::hintLabel(privacyText(), content);
    SettingsStyle::styleLabel(m_privacy, SettingsStyle::systemFont(12), SettingsStyle::secondaryLabel());
    m_privacy->setContentsMargins(0, 0, 0, 4);
    stack->addWidget(m_privacy);

    // The whole stack goes into a single row of an untitled section.
    addSection()->addRow(content);
}

} // namespace pindory
