#pragma once

#include "Clock.h"
#include "NoteColor.h"
#include "Workspace.h"

#include <QWidget>

#include <memory>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace pindory {

class NoteEditorSession;
class NoteTextView;

// Everything inside a note window: a sheet of paper in the note's colour with
// rounded corners and a soft shadow, holding, top to bottom, the tool strip
// (seven colour dots, the checklist button, a drag area, the grip, the pin
// button), the title field, the saved-status row, the body editor and a bottom
// bar with "Mark complete" and "Close". Bound to the window's editor session;
// the note's colour and pinned flag are read from the store whenever they may
// have changed (a note that no longer exists shows yellow and not pinned).
// It also keeps its window's own background in the paper colour. The saved
// status is re-evaluated once a second, in step with when the view was built,
// while there is one to show.
class NoteChromeView : public QWidget {
    Q_OBJECT
public:
    static constexpr double paperRadius = 14;

    // Links in the body open through workspace.
    NoteChromeView(NoteEditorSession& session, Clock& clock, Workspace& workspace, QWidget* parent = nullptr);
    ~NoteChromeView() override;

    // Height kept clear above the paper for the window's title-bar strip.
    void setTopInset(int inset);
    int topInset() const { return m_topInset; }
    // The paper, in this view's coordinates.
    QRect paperRect() const;

    // The colour and pinned flag shown for the session's note.
    static NoteColor shownColor(const NoteEditorSession& session);
    static bool shownPinned(const NoteEditorSession& session);

    QWidget* toolStrip() const { return m_toolStrip; }
    QAbstractButton* colorDot(NoteColor color) const;
    QAbstractButton* checklistButton() const { return m_checklistButton; }
    QWidget* grip() const { return m_grip; }
    QAbstractButton* pinButton() const { return m_pinButton; }
    QLineEdit* titleField() const { return m_titleField; }
    QWidget* savedRow() const { return m_savedRow; }
    QLabel* savedText() const { return m_savedText; }
    NoteTextView* bodyEditor() const { return m_bodyEditor; }
    QAbstractButton* markCompleteButton() const { return m_markComplete; }
    QAbstractButton* closeButton() const { return m_close; }

Q_SIGNALS:
    // "Close" was pressed (the window controller closes its window).
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildToolStrip();
    void buildBottomBar(QWidget* bar);
    // Re-reads colour and pin from the store and repaints everything that shows them.
    void refreshNoteLook();
    void refreshSavedRow();
    // Schedules the next re-evaluation of the saved status, or none while
    // nothing was saved.
    void scheduleSavedTick();
    void markComplete();

    NoteEditorSession& m_session;
    Clock& m_clock;
    double m_builtAt = 0; // monotonic
    int m_topInset = 0;
    NoteColor m_shownColor = NoteColor::yellow;

    QWidget* m_toolStrip = nullptr;
    QList<QAbstractButton*> m_dots;
    QAbstractButton* m_checklistButton = nullptr;
    QWidget* m_grip = nullptr;
    QAbstractButton* m_pinButton = nullptr;
    QLineEdit* m_titleField = nullptr;
    QWidget* m_savedRow = nullptr;
    QLabel* m_savedText = nullptr;
    NoteTextView* m_bodyEditor = nullptr;
    QAbstractButton* m_markComplete = nullptr;
    QAbstractButton* m_close = nullptr;
    std::unique_ptr<DelayedTask> m_savedTick;
};

} // namespace pindory
