#pragma once

#include "Clock.h"
#include "Rect.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace pindory {

// The small panel that offers to undo a delete for 10 seconds, just below where
// the note window was. One per note window, reused for every delete; showing
// it again replaces what is shown (the earlier expiry never runs).
class NoteDeleteToast : public QObject {
    Q_OBJECT
public:
    static constexpr double width = 236;
    static constexpr double height = 48;
    static constexpr double expirySeconds = 10;

    explicit NoteDeleteToast(Clock& clock, QObject* parent = nullptr);
    ~NoteDeleteToast() override;

    // near is the frame the window had (application coordinates).
    void show(const Rect& near);
    // Cancels the expiry and takes the panel away; nothing when nothing is shown.
    void dismiss();

    // The shown panel, or null.
    QWidget* panel() const { return m_panel; }
    bool isShown() const { return m_panel != nullptr; }
    // Where the toast goes for a window frame: centred under it, 12 below its
    // bottom edge, never lower than 32.
    static Rect frameNear(const Rect& windowFrame);

Q_SIGNALS:
    // Undo was pressed (or Ctrl+Z); the toast stays until its owner dismisses it.
    void undoRequested();
    // The period ended; the toast has dismissed itself first.
    void expired();

private:
    Clock& m_clock;
    QPointer<QWidget> m_panel;
    std::unique_ptr<DelayedTask> m_expireTask;
};

} // namespace pindory
