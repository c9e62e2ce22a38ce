#pragma once

#include <QAbstractButton>

#include <functional>

namespace pindory {

class NoteEditorSession;

// The small round button in a note window's title strip that opens All Notes;
// drawn in the note's ink (read from the store through the session).
class AllNotesAccessoryView : public QAbstractButton {
    Q_OBJECT
public:
    AllNotesAccessoryView(NoteEditorSession& session, std::function<void()> action, QWidget* parent = nullptr);

    QColor ink() const { return m_ink; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    NoteEditorSession& m_session;
    std::function<void()> m_action;
    QColor m_ink;
};

} // namespace pindory
