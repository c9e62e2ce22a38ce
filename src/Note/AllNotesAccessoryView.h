#pragma once

#include <QAbstractButton>

namespace pindory {

class NoteEditorSession;

// The small round button in a note window's title strip that opens All Notes;
// drawn in the note's ink (read from the store through the session).
class AllNotesAccessoryView : public QAbstractButton {
    Q_OBJECT
public:
    explicit AllNotesAccessoryView(NoteEditorSession& session, QWidget* parent = nullptr);

    QColor ink() const { return m_ink; }

Q_SIGNALS:
    // The button was pressed: All Notes should open.
    void allNotesRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    NoteEditorSession& m_session;
    QColor m_ink;
};

} // namespace pindory
