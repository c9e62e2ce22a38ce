#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace pindory {

class NoteBodyTextView;
class Workspace;

// The editor of a note body, embedded by note windows and the library's editor
// overlay. It holds no note state: it is given the text, the ink colour, the
// font and two request counters, and reports every edit through onTextChange
// (with the whole text) or onEdit (without it: the owner asks text() when it
// needs the text, so a keystroke in a long body copies nothing).
//
// The owner keeps the text: it answers onTextChange by storing the new text and
// passing it back with setText() (which then changes nothing). A text set from
// outside that differs from what the editor shows replaces it, keeping the caret
// where it was or at the new end, and starts a fresh undo history.
//
// Request counters: each new value of focusNonce asks for keyboard focus (on the
// next turn of the event loop), each new value of checklistNonce of 1 or more
// focuses the editor and inserts a checklist item at the caret. The editor
// remembers the last values it acted on, starting from 0, so 0 asks for nothing.
class NoteTextView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString text;
        QColor ink;
        QFont font;
        int focusNonce = 0;
        int checklistNonce = 0;
        std::function<void(const QString&)> onTextChange;
        std::function<void()> onEdit;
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
    void setFocusNonce(int nonce);
    void setChecklistNonce(int nonce);
    void setOnTextChange(std::function<void(const QString&)> onTextChange);
    void setOnEdit(std::function<void()> onEdit);

    NoteBodyTextView* textView() const;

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
