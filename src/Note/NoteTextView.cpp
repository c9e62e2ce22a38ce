#include "NoteTextView.h"

#include "NoteBodyTextView.h"
#include "Workspace.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace pindory {

// The editor's delegate: reacts to edits and link clicks.
class NoteTextView::Coordinator {
public:
    Coordinator(NoteTextView& owner, NoteBodyTextView* view)
        : textView(view)
        , m_owner(owner)
    {
    }

    // After every edit: expand the "[]" shortcut, then report. The highlighter has already redecorated the changed
    // blocks.
    void textDidChange()
    {
        if (isReplacingText || !textView) {
            return;
        }
        // The document also signals changes of display formats (decorations);
        // only a changed text is an edit.
        if (!textView->takeEdit()) {
            return;
        }
        isMutating = true;
        textView->expandBracketShortcutIfNeeded();
        isMutating = false;
        m_owner.m_textStale = true;
        Q_EMIT m_owner.textEdited();
    }

    // A click on a link: with Shift, Ctrl, Alt or Meta held it only places the
    // caret; otherwise the link opens.
    void clickedOnLink(const QUrl& url, int characterIndex, Qt::KeyboardModifiers modifiers)
    {
        constexpr Qt::KeyboardModifiers caretOnly
            = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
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

    QPointer<NoteBodyTextView> textView;
    bool isMutating = false;
    // True while the text is replaced from outside (not an edit).
    bool isReplacingText = false;

private:
    NoteTextView& m_owner;
};

NoteTextView::NoteTextView(Workspace& workspace, QWidget* parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_textView(new NoteBodyTextView(this))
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

const NoteTextView::Inputs& NoteTextView::inputs() const
{
    syncText();
    return m_inputs;
}

QString NoteTextView::text() const
{
    syncText();
    return m_inputs.text;
}

void NoteTextView::syncText() const
{
    if (m_textStale) {
        m_textStale = false;
        m_inputs.text = m_textView->text();
    }
}

void NoteTextView::setInputs(Inputs inputs)
{
    syncText();
    m_inputs = std::move(inputs);
    updateView(true);
}

void NoteTextView::setText(const QString& text)
{
    // The text input holds what the editor shows (read after edits): the same
    // text changes nothing.
    syncText();
    if (text == m_inputs.text) {
        updateView();
        return;
    }
    m_inputs.text = text;
    updateView(true);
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

void NoteTextView::focusBody()
{
    QTimer::singleShot(0, m_textView, [textView = m_textView] { textView->setFocus(Qt::OtherFocusReason); });
}

void NoteTextView::insertChecklistItem()
{
    m_textView->setFocus(Qt::OtherFocusReason);
    m_textView->insertChecklistItem();
}

void NoteTextView::updateView(bool textSet)
{
    Coordinator& coordinator = *m_coordinator;
    coordinator.textView = m_textView;

    m_textView->applyAppearance(m_inputs.font, m_inputs.ink);

    // While the coordinator is mutating the text is never replaced.
    if (textSet && !coordinator.isMutating && m_textView->text() != m_inputs.text) {
        const int start = m_textView->textCursor().selectionStart();
        coordinator.isReplacingText = true;
        // Highlighting the new text decorates it.
        m_textView->setText(m_inputs.text);
        coordinator.isReplacingText = false;
        QTextCursor cursor = m_textView->textCursor();
        cursor.setPosition(std::min(start, m_textView->document()->characterCount() - 1));
        m_textView->setTextCursor(cursor);
    }
}

} // namespace pindory
