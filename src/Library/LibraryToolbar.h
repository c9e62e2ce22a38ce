#pragma once

#include "LibraryFilter.h"
#include "LibrarySortOrder.h"
#include "NoteColor.h"

#include <QList>
#include <QWidget>

class QAbstractButton;
class QLineEdit;
class QMenu;

namespace pindory {

class LibraryModel;
class ScreenCatalog;

// The strip across the top of the All Notes window: the search field, the
// state filter ("All", "Active", "Archived"), the colour filter dots, the sort
// menu and the New Note button. Everything it shows is the model's; every
// control assigns to the model at once.
class LibraryToolbar : public QWidget {
    Q_OBJECT
public:
    LibraryToolbar(LibraryModel& model, ScreenCatalog& screens, QWidget* parent = nullptr);
    ~LibraryToolbar() override;

    QLineEdit* searchField() const { return m_search; }
    QAbstractButton* filterButton(LibraryFilter filter) const;
    QAbstractButton* colorDot(NoteColor color) const;
    QAbstractButton* sortButton() const { return m_sort; }
    // The sort menu (built once; its face shows the current order).
    QMenu* sortMenu() const { return m_sortMenu; }
    QAbstractButton* newNoteButton() const { return m_newNote; }

    // The New Note action: a new note on the main screen, else the first
    // screen; nothing without any screen.
    void createNote();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class SearchBox;
    class Segment;
    class SortFace;
    void refresh();

    LibraryModel& m_model;
    ScreenCatalog& m_screens;
    SearchBox* m_searchBox = nullptr;
    QLineEdit* m_search = nullptr;
    QList<QAbstractButton*> m_filters;
    QList<QAbstractButton*> m_dots;
    QAbstractButton* m_sort = nullptr;
    QMenu* m_sortMenu = nullptr;
    QAbstractButton* m_newNote = nullptr;
};

} // namespace pindory
