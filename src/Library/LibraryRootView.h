#pragma once

#include "Clock.h"
#include "LibraryCardGrid.h"
#include "LibraryUndoToast.h"
#include "Workspace.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

class QLabel;

namespace pindory {

class LibraryEditorOverlay;
class LibraryModel;
class LibraryToolbar;
class ScreenCatalog;

// The whole content of the All Notes window: the toolbar across the top and,
// below it, the card grid or a centred message when no note is listed, the
// editor overlay over the grid while a note is edited, and the undo toast at
// the bottom edge while a delete can be undone. Drawn on the library's dotted
// dark backdrop. Everything shown comes from the model.
class LibraryRootView : public QWidget {
    Q_OBJECT
public:
    static constexpr int toastBottomGap = 36;

    LibraryRootView(LibraryModel& model, LibraryGridColumns columns, ScreenCatalog& screens, Clock& clock,
        Workspace& workspace, QWidget* parent = nullptr);
    ~LibraryRootView() override;

    LibraryToolbar* toolbar() const { return m_toolbar; }
    LibraryCardGrid* grid() const { return m_grid; }
    QLabel* emptyMessage() const { return m_empty; }
    LibraryEditorOverlay* overlay() const { return m_overlay; }
    // The toast while one shows, else null.
    LibraryUndoToast* toast() const { return m_toast; }
    bool reduceMotion() const { return m_reduceMotion; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refreshList();
    void refreshOverlay();
    void refreshToast();
    void placeToast();
    void selectFirstIfNone(bool alsoWhenGone);
    void followSearch();
    void setReduceMotion(bool reduceMotion);
    LibraryModel& m_model;
    bool m_reduceMotion = false;
    LibraryToolbar* m_toolbar = nullptr;
    QWidget* m_content = nullptr;
    LibraryCardGrid* m_grid = nullptr;
    QLabel* m_empty = nullptr;
    LibraryEditorOverlay* m_overlay = nullptr;
    QPointer<LibraryUndoToast> m_toast;
    QUuid m_toastNoteID;
};

} // namespace pindory
