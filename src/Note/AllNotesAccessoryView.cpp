/*
 * A 28-pixel round button that emits allNotesRequested when clicked and paints a faint disc and a
 * symbol in the note's ink. The ink comes from NoteChromeView::shownColor for the session, is read
 * again whenever the store reports a content change to this note, and causes a repaint only when
 * it differs.
 */
#include "AllNotesAccessoryView.h"

#include "Icons.h"
#include "NoteChromeView.h"
#include "NoteEditorSession.h"
#include "NoteStore.h"

#include <QPainter>

namespace pindory {

AllNotesAccessoryView::AllNotesAccessoryView(NoteEditorSession& session, QWidget* parent)
    : QAbstractButton(parent)
    , m_session(session)
{
    setFixedSize(28, 28);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setToolTip(QStringLiteral("All Notes"));
    setAccessibleName(QStringLiteral("All Notes"));
    setAttribute(Qt::WA_NoSystemBackground);
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT allNotesRequested(); });
    // Only content changes that include this session's note refresh the ink; changes to other
    // notes are ignored.
    connect(m_session.store().get(), &NoteStore::notesChanged, this,
        [this](const QList<QUuid>& ids, NoteStore::Changes what) {
            if (what.testFlag(NoteStore::Change::content) && ids.contains(m_session.noteID())) {
                refresh();
            }
        });
    // Sets the first ink; m_ink starts as an invalid QColor, so the first refresh always stores
    // the color and schedules a paint.
    refresh();
}

void AllNotesAccessoryView::refresh()
{
    const QColor ink = NoteColors::ink(NoteChromeView::shownColor(m_session));
    if (ink != m_ink) {
        m_ink = ink;
        update();
    }
}

void AllNotesAccessoryView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // While pressed the disc and the symbol are drawn at 70% opacity.
    if (isDown()) {
        painter.setOpacity(0.7);
    }
    // A 22-pixel disc inset 3 pixels on each side, centred in the 28-pixel button.
    const QRectF disc(3, 3, 22, 22);
    QColor circle = m_ink;
    circle.setAlphaF(0.12f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(circle);
    painter.drawEllipse(disc);
    QColor symbol = m_ink;
    symbol.setAlphaF(0.82f);
    Icons::paint(painter, disc, QStringLiteral("list.bullet.rectangle"), 11, symbol);
}

} // namespace pindory
