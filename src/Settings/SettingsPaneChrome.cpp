/*
 * Builds a pane frame: a plain-text heading over a scroll area whose content layout holds the
 * sections and one closing stretch. An application-wide focus hook scrolls the form to whichever
 * control inside it takes the focus.
 */
#include "SettingsPaneChrome.h"

#include "SettingsFormSection.h"
#include "SettingsStyle.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pindory {

namespace {

constexpr int formMargin = 20;
constexpr int sectionSpacing = 20;

} // namespace

SettingsPaneChrome::SettingsPaneChrome(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
{
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, SettingsStyle::windowBackground());
    setPalette(background);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_heading = new QLabel(title, this);
    m_heading->setTextFormat(Qt::PlainText);
    QFont headingFont = SettingsStyle::systemFont(22, QFont::Bold);
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    SettingsStyle::styleLabel(m_heading, headingFont, SettingsStyle::primaryLabel());
    m_heading->setContentsMargins(22, 16, 22, 2);
    layout->addWidget(m_heading);

    m_form = new QScrollArea(this);
    m_form->setFrameShape(QFrame::NoFrame);
    // widgetResizable makes the content widget follow the viewport width, and with the horizontal
    // bar off, wide rows are narrowed rather than scrolled sideways.
    m_form->setWidgetResizable(true);
    m_form->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a stop of its own for Tab: the keys go from control to control.
    m_form->setFocusPolicy(Qt::NoFocus);
    m_form->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(m_form);
    content->setAutoFillBackground(false);
    m_formLayout = new QVBoxLayout(content);
    m_formLayout->setContentsMargins(formMargin, 12, formMargin, formMargin);
    m_formLayout->setSpacing(sectionSpacing);
    m_formLayout->addStretch(1);
    m_form->setWidget(content);
    layout->addWidget(m_form, 1);
    // Also when the focus comes from outside the form (Shift+Tab from the sidebar).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Only widgets inside the form's content count; focus that moves elsewhere, or to nothing,
        // leaves the scroll position alone.
        if (now && m_form->widget()->isAncestorOf(now)) {
            m_form->ensureWidgetVisible(now);
        }
    });
}

SettingsFormSection* SettingsPaneChrome::addSection(const QString& header, const QString& footer)
{
    // The section goes in at count() - 1, the index of the closing stretch: with two sections in
    // place that is 2, so the stretch moves to 3.
    auto* section = new SettingsFormSection(header, footer, m_form->widget());
    // Before the closing stretch.
    m_formLayout->insertWidget(m_formLayout->count() - 1, section);
    m_sections.append(section);
    return section;
}

} // namespace pindory
