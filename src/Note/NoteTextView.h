#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace pindory {

class NoteBodyTextView;
class Workspace;

// The editor of a note body, embedded by note windows and the library's editor
// overlay. It holds no note state: it is given the text, the ink colour and the
// font, and signals textEdited() after every edit; the owner asks text() when
// it needs the text, so a keystroke in a long body copies nothing.
//
// The owner keeps the text: it may answer textEdited() by storing the new text
// and passing it back with setText() (which then changes nothing). A text set
// from outside that differs from what the editor shows replaces it, keeping the
// caret where it was or at the new end, and starts a fresh undo history.
//
// focusBody() and insertChecklistItem() act once per call; nothing asks for
// focus or an item until they are called.
class NoteTextView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString text;
        QColor ink;
        QFont font;
    };

    // Links open through the workspace.
    explicit NoteTextView(Workspace& workspace, QWidget* parent = nullptr);
    ~NoteTextView() override;

    // After an edit, the text input is the editor's text.
    const Inputs& inputs() const;
    // The text the editor shows.
    QString text() const;
    // Sets every input, then brings the editor up to date once.
    void setInputs(Inputs inputs);
    void setText(const QString& text);
    void setInk(const QColor& ink);
    void setBodyFont(const QFont& font);

    NoteBodyTextView* textView() const;

public Q_SLOTS:
    // Gives the editor keyboard focus on the next turn of the event loop.
    void focusBody();
    // Focuses the editor at once and inserts a checklist item at the caret.
    void insertChecklistItem();

Q_SIGNALS:
    // The user edited the text (a text set from outside is not an edit).
    void textEdited();

private:
    class Coordinator;

    // Brings the editor in line with the inputs; compares the text only when
    // the text input was set.
    void updateView(bool textSet = false);
    // Reads the editor's text into the text input after edits.
    void syncText() const;

    Workspace& m_workspace;
    mutable Inputs m_inputs;
    // The editor was edited since the text input last held its text.
    mutable bool m_textStale = false;
    NoteBodyTextView* m_textView = nullptr;
    std::unique_ptr<Coordinator> m_coordinator;
};

} // namespace pindory
