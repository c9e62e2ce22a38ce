#include "NoteTextView.h"

#include "NoteBodyTextView.h"
#include "Workspace.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace pindory {

// The editor's delegate: reacts to edits and link clicks, and remembers which
// requests it has served.
class NoteTextView::Coordinator {
public:
    Coordinator(NoteTextView& owner, NoteBodyTextView* view) : textView(view), m_owner(owner) {}

    // After every edit: expand the "[]" shortcut, redecorate, then report.
    void textDidChange()
    {
        if (isReplacingText || !textView) {
            return;
        }
        // The document also signals changes of display formats (decorations);
        // only a changed text is an edit.
        if (const QString current = textView->text(); current != lastText) {
            lastText = current;
        } else {
            return;
        }
        isMutating = true;
        textView->expandBracketShortcutIfNeeded();
        textView->applyDecorations();
        isMutating = false;
        const QString text = textView->text();
        m_owner.m_inputs.text = text;
        if (onTextChange) {
            onTextChange(text);
        }
    }

    // A click on a link: with Shift, Ctrl, Alt or Meta held it only places the
    // caret; otherwise the link opens.
    void clickedOnLink(const QUrl& url, int characterIndex, Qt::KeyboardModifiers modifiers)
    {
        constexpr Qt::KeyboardModifiers caretOnly =
            Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        if (modifiers & caretOnly) {
            if (textView) {
                QTextCursor cursor = textView->textCursor();
                cursor.setPosition(characterIndex);
                textView->setTextCursor(cursor);
            }
            return;
        }
        NoteBodyTextView::openLink(url, m_owner.m_workspace);
    }

    std::function<void(const QString&)> onTextChange;
    QPointer<NoteBodyTextView> textView;
    int lastFocusNonce = 0;
    int lastChecklistNonce = 0;
    bool isMutating = false;
    // True while the text is replaced from outside (not an edit).
    bool isReplacingText = false;
    // The text as of the last edit or replacement.
    QString lastText;

private:
    NoteTextView& m_owner;
};

NoteTextView::NoteTextView(Workspace& workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_textView(new NoteBodyTextView(this))
{
    m_inputs.ink = m_textView->inkColor();
    m_inputs.font = m_textView->bodyFont();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_textView);
    setFocusProxy(m_textView);

    m_coordinator = std::make_unique<Coordinator>(*this, m_textView);
    connect(m_textView, &QPlainTextEdit::textChanged, this, [this] { m_coordinator->textDidChange(); });
    connect(m_textView, &NoteBodyTextView::linkClicked, this,
            [this](const QUrl& url, int index, Qt::KeyboardModifiers modifiers) {
                m_coordinator->clickedOnLink(url, index, modifiers);
            });
    m_textView->applyAppearance(m_inputs.font, m_inputs.ink);
    m_textView->applyDecorations();
}

NoteTextView::~NoteTextView()
{
    // The text view goes with the widget; no edit is reported on the way out.
    m_coordinator->textView = nullptr;
}

NoteBodyTextView* NoteTextView::textView() const
{
    return m_textView;
}

void NoteTextView::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    updateView();
}

void NoteTextView::setText(const QString& text)
{
    m_inputs.text = text;
    updateView();
}

void NoteTextView::setInk(const QColor& ink)
{
    m_inputs.ink = ink;
    updateView();
}

void NoteTextView::setBodyFont(const QFont& font)
{
    m_inputs.font = font;
    updateView();
}

void NoteTextView::setFocusNonce(int nonce)
{
    m_inputs.focusNonce = nonce;
    updateView();
}

void NoteTextView::setChecklistNonce(int nonce)
{
    m_inputs.checklistNonce = nonce;
    updateView();
}

void NoteTextView::setOnTextChange(std::function<void(const QString&)> onTextChange)
{
    m_inputs.onTextChange = std::move(onTextChange);
    updateView();
}

void NoteTextView::updateView()
{
    Coordinator& coordinator = *m_coordinator;
    coordinator.onTextChange = m_inputs.onTextChange;
    coordinator.textView = m_textView;

    m_textView->applyAppearance(m_inputs.font, m_inputs.ink);

    if (!coordinator.isMutating && m_textView->text() != m_inputs.text) {
        const int start = m_textView->textCursor().selectionStart();
        coordinator.isReplacingText = true;
        m_textView->setPlainText(m_inputs.text);
        coordinator.isReplacingText = false;
        coordinator.lastText = m_textView->text();
        QTextCursor cursor = m_textView->textCursor();
        cursor.setPosition(std::min(start, m_textView->document()->characterCount() - 1));
        m_textView->setTextCursor(cursor);
        m_textView->applyDecorations();
    }

    if (m_inputs.focusNonce != coordinator.lastFocusNonce) {
        coordinator.lastFocusNonce = m_inputs.focusNonce;
        QTimer::singleShot(0, m_textView, [textView = m_textView] { textView->setFocus(Qt::OtherFocusReason); });
    }

    if (m_inputs.checklistNonce != coordinator.lastChecklistNonce) {
        coordinator.lastChecklistNonce = m_inputs.checklistNonce;
        if (m_inputs.checklistNonce >= 1) {
            m_textView->setFocus(Qt::OtherFocusReason);
            m_textView->insertChecklistItem();
        }
    }
}

} // namespace pindory
