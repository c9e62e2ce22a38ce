#pragma once

#include "Clock.h"
#include "Rect.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace pindory {

// The small panel that offers to undo a delete for 10 seconds, just below where
// the note window was. One per note window, reused for every delete; showing
// it again replaces what is shown (the earlier expiry never runs).
class NoteDeleteToast {
public:
    static constexpr double width = 236;
    static constexpr double height = 48;
    static constexpr double expirySeconds = 10;

    explicit NoteDeleteToast(Clock& clock);
    ~NoteDeleteToast();
    NoteDeleteToast(const NoteDeleteToast&) = delete;
    NoteDeleteToast& operator=(const NoteDeleteToast&) = delete;

    // near is the frame the window had (application coordinates). onUndo is
    // the Undo button's action (it does not dismiss the toast by itself);
    // onExpire runs after the toast has dismissed itself at the end of the period.
    void show(const Rect& near, std::function<void()> onUndo, std::function<void()> onExpire);
    // Cancels the expiry and takes the panel away; nothing when nothing is shown.
    void dismiss();

    // The shown panel, or null.
    QWidget* panel() const { return m_panel; }
    bool isShown() const { return m_panel != nullptr; }
    // Where the toast goes for a window frame: centred under it, 12 below its
    // bottom edge, never lower than 32.
    static Rect frameNear(const Rect& windowFrame);

private:
    Clock& m_clock;
    QPointer<QWidget> m_panel;
    std::unique_ptr<DelayedTask> m_expireTask;
};

} // namespace pindory
