#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace pindory {

class SettingsFormSection;

// The frame of every settings pane: the pane's title as a bold heading over a
// grouped form that fills the rest of the pane and scrolls when its sections
// are taller than the window. The form itself takes no focus; the control
// that takes it is scrolled into view.
class SettingsPaneChrome : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPaneChrome(const QString& title, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QLabel* heading() const { return m_heading; }
    QScrollArea* form() const { return m_form; }

    // Adds a section at the end of the form.
    SettingsFormSection* addSection(const QString& header = {}, const QString& footer = {});
    QList<SettingsFormSection*> sections() const { return m_sections; }

private:
    QString m_title;
    QLabel* m_heading = nullptr;
    QScrollArea* m_form = nullptr;
    QVBoxLayout* m_formLayout = nullptr;
    QList<SettingsFormSection*> m_sections;
};

} // namespace pindory
