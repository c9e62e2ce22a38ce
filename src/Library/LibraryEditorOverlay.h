#pragma once

#include "NoteColor.h"

#include <QList>
#include <QWidget>

class QAbstractButton;
class QLineEdit;

namespace pindory {

class LibraryModel;
class NoteTextView;
class Workspace;

// Edits the selected note inside the All Notes window: the area is dimmed and
// a card in the note's paper colour sits in the middle, with the colour dots,
// the pin toggle, the title and tag fields, the full body editor and the
// action row ("Archive" or "Restore", "Delete", "Close", "Open as Sticky").
// The texts are the model's drafts; the model writes them 0.25 s after the
// last edit. A click on the dimmed area, "Close" or Escape closes the editor.
//
// While the editor shows, the keyboard stays in its card: Tab and Shift+Tab
// go round the colour dots, the pin, the title, the tags, the body and the
// action buttons, and back to the start; in the body Tab types a tab, and
// Ctrl+Tab and Ctrl+Shift+Tab leave it. Each button takes the focus with the
// focus ring in the note's ink (on "Open as Sticky", whose face is the ink, in
// the paper colour) and is pressed by Space, Return or Enter.
class LibraryEditorOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr double maximumCardWidth = 480;
    static constexpr double maximumCardHeight = 560;
    static constexpr double minimumCardWidth = 320;
    static constexpr double minimumCardHeight = 360;
    static constexpr double cornerRadius = 14;

    LibraryEditorOverlay(LibraryModel& model, Workspace& workspace, QWidget* parent = nullptr);
    ~LibraryEditorOverlay() override;

    // The card's size for an area of the given size.
    static QSizeF cardSize(const QSizeF& area);
    // The card, in this widget's coordinates (empty when the note does not exist).
    QRect cardRect() const;
    QWidget* card() const;

    QAbstractButton* colorDot(NoteColor color) const;
    QAbstractButton* pinButton() const { return m_pin; }
    QLineEdit* titleField() const { return m_title; }
    QLineEdit* tagsField() const { return m_tags; }
    NoteTextView* bodyEditor() const { return m_body; }
    QAbstractButton* archiveButton() const { return m_archive; }
    QAbstractButton* deleteButton() const { return m_delete; }
    QAbstractButton* closeButton() const { return m_close; }
    QAbstractButton* openButton() const { return m_open; }

    // The dimmed area around the card, a button labelled "Close editor".
    QAbstractButton* backdrop() const { return m_backdrop; }

    // Re-reads the selected note and the drafts.
    void refresh();

    // The card's focus stops in Tab order.
    QList<QWidget*> focusChain() const;
    // Moves the focus to the next (or previous) stop of the card, round from
    // the last to the first; from outside the card, to its first (or last).
    // False when no stop can take it (the card is hidden).
    bool moveFocus(bool forward);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Backdrop;
    class Card;
    void build(Workspace& workspace);
    // Runs one of the model's note operations on the selected note, if any.
    void actOnSelection(void (LibraryModel::*operation)(const QUuid&));
    void placeCard();

    LibraryModel& m_model;
    QAbstractButton* m_backdrop = nullptr;
    Card* m_card = nullptr;
    QList<QAbstractButton*> m_dots;
    QAbstractButton* m_pin = nullptr;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_tags = nullptr;
    NoteTextView* m_body = nullptr;
    QWidget* m_actionBar = nullptr;
    QAbstractButton* m_archive = nullptr;
    QAbstractButton* m_delete = nullptr;
    QAbstractButton* m_close = nullptr;
    QAbstractButton* m_open = nullptr;
};

} // namespace pindory
