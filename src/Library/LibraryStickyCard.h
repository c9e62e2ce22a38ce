#pragma once

#include "Clock.h"
#include "LibraryBodyPreview.h"
#include "MotionValue.h"
#include "Note.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

class QMenu;

namespace pindory {

class LibraryModel;

// One note of the All Notes grid: a sheet of the note's paper colour with its
// display title, up to five preview lines (checklist items drawn with little
// boxes), its tags as "#" chips and how long ago it changed. Archived notes are
// faded; the card lifts under the pointer; a click selects the note and opens
// the editor overlay, a double click opens the note's own window, and a context
// menu offers the note commands.
//
// The widget reaches `margin` beyond the card on every side, room for the
// hover lift; the card's shadow is drawn by whoever lays the cards out
// (paintShadow), beneath all of them.
class LibraryStickyCard : public QWidget {
    Q_OBJECT
public:
    static constexpr double cardHeight = 210;
    static constexpr double cornerRadius = 14;
    static constexpr int margin = 6;
    static constexpr int previewLimit = 5;

    // The click acts after the double-click interval has passed without a
    // second click, measured on the clock.
    LibraryStickyCard(LibraryModel& model, const Note& note, bool isSelected, Clock& clock, QWidget* parent = nullptr);
    ~LibraryStickyCard() override;

    const Note& note() const { return m_note; }
    bool isSelected() const { return m_selected; }
    bool isHovered() const { return m_hovered; }
    bool reduceMotion() const { return m_reduceMotion; }
    // Repaints when the note or the selection differs. Another note starts
    // without hover.
    void setNote(const Note& note, bool isSelected);
    // The grid stops showing this card: it hides, a pending click is dropped
    // and the hover ends.
    void release();
    void setReduceMotion(bool reduceMotion);
    // Pointer over the card, as from the pointer entering or leaving its shape.
    void setHovered(bool hovered);
    // Draws the card anew, as after a change of the application's fonts or
    // style: its picture at rest is not kept.
    void redraw();

    // The card without the hover lift, in this widget's coordinates.
    QRectF cardRect() const;
    // The hover lift now: 0 at rest, 1 fully lifted (always 0 with reduce motion).
    double liftProgress() const { return m_lift.value(); }
    // How far the shadow has deepened: follows the hover at once with reduce motion.
    double shadowProgress() const;
    // The card's shape as drawn now (lift and scale applied).
    QPainterPath currentShape() const;

    // The card's shadow, in this widget's coordinates.
    void paintShadow(QPainter& painter) const;

    // What the card shows, as drawn.
    QString displayTitle() const;
    QList<LibraryBodyPreview::Line> previewLines() const;
    QString dateText() const;
    // The space between the title and the footer that the preview may use,
    // and the text lines drawn in it (each as tall as the font), in this
    // widget's coordinates without the hover lift. Only whole lines are drawn.
    QRectF previewArea() const;
    QList<QRectF> previewLineRects() const;

    // A new context menu with the note commands (the caller owns it).
    QMenu* makeContextMenu(QWidget* parent);

Q_SIGNALS:
    // The lift or shadow moved; the shadow beneath needs redrawing.
    void lookChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // One preview line as laid out: where its text goes and its wrapped lines.
    struct PreviewRow {
        LibraryBodyPreview::Line line;
        QRectF rect;
        QStringList texts;
    };
    QRectF contentRect() const;
    QList<PreviewRow> previewRows() const;
    // The card as it looks now, the fading of an archived note included.
    void paintWhole(QPainter& painter) const;
    void paintCard(QPainter& painter) const;
    void paintContent(QPainter& painter, const QRectF& card) const;
    QTransform liftTransform() const;
    void singleClick();

    LibraryModel& m_model;
    Note m_note;
    bool m_selected = false;
    bool m_hovered = false;
    bool m_reduceMotion = false;
    Clock& m_clock;
    MotionValue m_lift;
    std::unique_ptr<DelayedTask> m_clickTask;
    bool m_pressInside = false;
    QPointer<QMenu> m_menu;
    // The card drawn at rest (lift 0 or 1), with the date text it shows.
    QImage m_picture;
    double m_pictureLift = 0;
    QString m_pictureDate;
};

} // namespace pindory
