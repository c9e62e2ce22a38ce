#pragma once

#include "MotionValue.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace pindory {

// How a view of the library comes and goes (the editor overlay, the undo
// toast): it grows from 96 % of its size about its centre while it fades in,
// and shrinks back to 96 % while it fades out, on the library's spring; with
// reduce motion it only fades, on the cross-fade curve.
//
// An insertion draws the widget itself through the transition, so it stays
// live (typing, the toast's countdown) while it comes up; a removal draws a
// picture of the widget where it stood, since the widget is hidden at once.
// A transition deletes itself (and the picture) when it is done.
class LibraryTransition : public QObject {
    Q_OBJECT
public:
    static constexpr double hiddenScale = 0.96;

    struct Look {
        double opacity = 1;
        double scale = 1;
        bool operator==(const Look&) const = default;
    };

    // How the view looks at a presence between 0 (gone) and 1 (fully there).
    static Look lookAt(double presence, bool reduceMotion);

    // Brings a shown widget in. A transition still running on it ends first.
    static LibraryTransition* insert(QWidget* widget, bool reduceMotion);
    // Lets a widget go: a picture of it fades and shrinks where it stood; the
    // caller hides the widget at once. Null when the widget shows nothing.
    static LibraryTransition* remove(QWidget* widget, bool reduceMotion);
    // The transition running on a widget (or on its picture), if any.
    static LibraryTransition* of(const QWidget* widget);

    ~LibraryTransition() override;

    bool isInsertion() const { return m_insertion; }
    // The widget drawn: the inserted widget, or the removed widget's picture.
    QWidget* view() const { return m_view; }
    double presence() const { return m_presence.value(); }
    Look look() const { return lookAt(presence(), m_reduceMotion); }

    // Draws the view at this presence (the animation does this every frame).
    void setPresence(double presence);
    // Ends at once where the transition was heading.
    void finish();

Q_SIGNALS:
    void finished();

private:
    LibraryTransition(QWidget* view, QWidget* source, bool insertion, bool reduceMotion);
    void apply(double presence);

    QPointer<QWidget> m_view;
    QPointer<QWidget> m_source;
    bool m_insertion;
    bool m_reduceMotion;
    bool m_done = false;
    MotionValue m_presence;
};

} // namespace pindory
