#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace pindory {

// One section of a grouped form: an optional header above a rounded box that
// holds the rows, separated by thin lines, and an optional footer below it.
class SettingsFormSection : public QWidget {
    Q_OBJECT
public:
    static constexpr double boxRadius = 8;
    static constexpr int rowHorizontalPadding = 10;
    static constexpr int rowVerticalPadding = 9;

    explicit SettingsFormSection(const QString& header = {}, const QString& footer = {}, QWidget* parent = nullptr);

    // Adds a row at the end of the box; the section takes ownership.
    void addRow(QWidget* row);
    QList<QWidget*> rows() const { return m_rows; }
    // The header and footer labels (null when the section has none).
    QLabel* header() const { return m_header; }
    QLabel* footer() const { return m_footer; }
    // The box, in this widget's coordinates.
    QRect boxRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_header = nullptr;
    QLabel* m_footer = nullptr;
    QWidget* m_box = nullptr;
    QVBoxLayout* m_boxLayout = nullptr;
    QList<QWidget*> m_rows;
};

} // namespace pindory
