/*
 * Builds and runs the chrome of a note window: a tool strip of colour dots, checklist, grip and
 * pin buttons, a title field, a saved-status row, the body editor and a bottom bar. The
 * constructor wires each widget to the NoteEditorSession in both directions. Edits flow into the
 * session and schedule autosave, and session signals push title, body, font, focus and checklist
 * requests back into the widgets. Colours and the pin state are read from the session's store, and
 * refreshNoteLook re-applies them whenever the store reports a content change to this note. A
 * clock-driven tick refreshes the saved label on whole seconds counted from construction, and
 * paintEvent draws rounded paper with a drop shadow below a settable top inset.
 */
#include "NoteChromeView.h"

#include "AppSettings.h"
#include "DropShadow.h"
#include "Icons.h"
#include "NoteBodyFont.h"
#include "NoteEditorSession.h"
#include "NoteStore.h"
#include "NoteTextView.h"
#include "NoteWindowFill.h"
#include "WindowDragHandle.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace pindory {

namespace {

// The paper's shadow: black at 0.28, blurred by 18, 2 below the paper.
constexpr double shadowOpacity = 0.28;
constexpr double shadowBlur = 18;
constexpr double shadowDrop = 2;

// Sized in pixels rather than points; the family stays the application default.
QFont uiFont(int pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Takes the colour by value, so the caller's colour is untouched. It replaces alpha rather than
// scaling it: withAlpha(ink, 0.35) gives 0.35 whatever alpha ink had.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// Uppercases only the first character, so "yellow" becomes "Yellow"; an empty text is returned as
// it is.
QString capitalized(const QString& text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

// A plain button showing one symbol in a fixed frame; dims while pressed.
class SymbolButton : public QAbstractButton {
public:
    // No focus, so clicking a button leaves the caret in the title or body; the arrow cursor is
    // set here rather than taken from the parent strip.
    SymbolButton(const QSize& frame, double pointSize, QWidget* parent)
        : QAbstractButton(parent)
        , m_pointSize(pointSize)
    {
        setFixedSize(frame);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
    }

    // Repaints only when the symbol or colour actually differs, since refreshNoteLook calls this
    // on every store change.
    void setLook(const QString& symbol, const QColor& color)
    {
        if (symbol != m_symbol || color != m_color) {
            m_symbol = symbol;
            m_color = color;
            update();
        }
    }
    QString symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Pressed, the alpha is scaled rather than replaced: an opaque ink draws at 0.6, and an
        // ink of 0.5 draws at 0.3.
        const QColor color = isDown() ? withAlpha(m_color, m_color.alphaF() * 0.6) : m_color;
        Icons::paint(painter, QRectF(rect()), m_symbol, m_pointSize, color);
    }

private:
    double m_pointSize;
    QString m_symbol;
    QColor m_color;
};

// One colour dot of the tool strip.
class ColorDot : public QAbstractButton {
public:
    ColorDot(NoteColor color, QWidget* parent)
        : QAbstractButton(parent)
        , m_color(color)
    {
        // The fixed 12 by 12 frame matches the circle that paintEvent draws.
        setFixedSize(12, 12);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        // The accessible name is the capitalized raw value, and the object name "colorDot-" plus
        // the raw value lets each dot be found by name.
        setAccessibleName(capitalized(NoteColors::rawValue(color)));
        setObjectName(QStringLiteral("colorDot-") + NoteColors::rawValue(color));
    }

    void setCurrent(bool current)
    {
        if (current != m_current) {
            m_current = current;
            update();
        }
    }
    bool isCurrent() const { return m_current; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown()) {
            painter.setOpacity(0.7);
        }
        const QRectF circle(0, 0, 12, 12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(NoteColors::fill(m_color));
        painter.drawEllipse(circle);
        // An inner border: the stroke lies inside the circle.
        const double lineWidth = m_current ? 1.5 : 0.5;
        const double inset = lineWidth / 2;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0, 0, 0, m_current ? 102 : 31), lineWidth));
        painter.drawEllipse(circle.adjusted(inset, inset, -inset, -inset));
    }

private:
    NoteColor m_color;
    bool m_current = false;
};

// A plain text button at its natural size.
class TextButton : public QAbstractButton {
public:
    TextButton(const QString& text, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(text);
        setFont(uiFont(12, QFont::Medium));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        setAccessibleName(text);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    void setInk(const QColor& ink)
    {
        if (ink != m_ink) {
            m_ink = ink;
            update();
        }
    }

    // Width is the text advance plus 2, and height is the line height plus 4; with the fixed size
    // policy this hint is the button's size.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return QSize(metrics.horizontalAdvance(text()) + 2, metrics.height() + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        // Pressed text uses alpha 0.6 outright, not 0.6 of the ink's own alpha as SymbolButton
        // does.
        painter.setPen(isDown() ? withAlpha(m_ink, 0.6) : m_ink);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor m_ink;
};

// The grip: a small drag surface showing three lines.
class Grip : public WindowDragHandle {
public:
    explicit Grip(QWidget* parent)
        : WindowDragHandle(parent)
    {
        setFixedSize(16, 14);
        setToolTip(QStringLiteral("Move"));
        setAccessibleName(QStringLiteral("Move note"));
        setObjectName(QStringLiteral("grip"));
    }

    void setInk(const QColor& ink)
    {
        if (ink != m_ink) {
            m_ink = ink;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Three lines at 10 points, always at 0.7 alpha of the ink.
        Icons::paint(painter, QRectF(rect()), QStringLiteral("line.3.horizontal"), 10, withAlpha(m_ink, 0.7));
    }

private:
    QColor m_ink;
};

} // namespace

// Widgets are added in top-to-bottom order. refreshNoteLook, refreshSavedRow and scheduleSavedTick
// run last because they touch every widget built above.
NoteChromeView::NoteChromeView(NoteEditorSession& session, Clock& clock, Workspace& workspace, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_clock(clock)
{
    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(0);
    stack->setContentsMargins(12, 8, 10, 4);

    // 1. Tool strip.
    buildToolStrip();
    stack->addWidget(m_toolStrip);

    // 2. Title field, 4 below the strip.
    stack->addSpacing(4);
    m_titleField = new QLineEdit(this);
    m_titleField->setObjectName(QStringLiteral("titleField"));
    m_titleField->setPlaceholderText(QStringLiteral("Title"));
    m_titleField->setFrame(false);
    // The title is in the note's face, 16 points medium.
    m_titleField->setFont(NoteBodyFont::titleFont(m_session.bodyFont(), 16, QFont::Medium));
    m_titleField->setFixedHeight(28);
    m_titleField->setTextMargins(0, 0, 0, 0);
    m_titleField->setText(m_session.title());
    stack->addWidget(m_titleField);
    // textEdited fires only on user edits, so the setText call made from titleChanged below does
    // not loop back into setTitle.
    connect(m_titleField, &QLineEdit::textEdited, this, [this](const QString& text) { m_session.setTitle(text); });
    connect(&m_session, &NoteEditorSession::titleChanged, this, [this](const QString& title) {
        // Comparing first avoids setText when the session echoes the user's own edit, which would
        // otherwise reset the field's cursor.
        if (m_titleField->text() != title) {
            m_titleField->setText(title);
        }
        // Autosave is scheduled on every title change the session reports, not only on those typed
        // here.
        m_session.scheduleAutosave();
    });

    // 3. Saved row: 16 high once something was written or waits to be, else 0; 2 below it.
    m_savedRow = new QWidget(this);
    m_savedRow->setObjectName(QStringLiteral("savedRow"));
    auto* savedLayout = new QHBoxLayout(m_savedRow);
    savedLayout->setContentsMargins(0, 0, 0, 0);
    savedLayout->addStretch(1);
    m_savedText = new QLabel(m_savedRow);
    m_savedText->setObjectName(QStringLiteral("savedText"));
    m_savedText->setFont(uiFont(11, QFont::Normal));
    m_savedText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    savedLayout->addWidget(m_savedText);
    stack->addWidget(m_savedRow);
    stack->addSpacing(2);
    // The tick keeps its one-second step from when the view was built, so
    // arming it again changes nothing but whether it runs.
    auto savedStateChanged = [this] {
        refreshSavedRow();
        scheduleSavedTick();
    };
    // A new save time and a flipped show-label setting both change what the row says and whether
    // the tick should run.
    connect(&m_session, &NoteEditorSession::lastSavedAtChanged, this, savedStateChanged);
    connect(m_session.settings().get(), &AppSettings::showSavedLabelChanged, this, savedStateChanged);

    // 4. Body editor, taking all remaining room.
    m_bodyEditor = new NoteTextView(workspace, this);
    m_bodyEditor->setObjectName(QStringLiteral("bodyEditor"));
    NoteTextView::Inputs inputs;
    inputs.text = m_session.body();
    inputs.ink = NoteColors::ink(shownColor(m_session));
    inputs.font = m_session.bodyFont();
    m_bodyEditor->setInputs(inputs);
    // The session reads the body from the editor when it needs it.
    connect(m_bodyEditor, &NoteTextView::textEdited, this, [this] {
        // Passes the editor itself rather than its text, so the session copies the body only when
        // it needs it.
        m_session.setBodyEdited(m_bodyEditor);
        m_session.scheduleAutosave();
    });
    stack->addWidget(m_bodyEditor, 1);
    // A body replaced by the session goes straight into the editor through setText.
    connect(&m_session, &NoteEditorSession::bodyChanged, m_bodyEditor, &NoteTextView::setText);
    connect(&m_session, &NoteEditorSession::bodyFontChanged, this, [this] {
        m_bodyEditor->setBodyFont(m_session.bodyFont());
        m_titleField->setFont(NoteBodyFont::titleFont(m_session.bodyFont(), 16, QFont::Medium));
    });
    connect(&m_session, &NoteEditorSession::bodyFocusRequested, m_bodyEditor, &NoteTextView::focusBody);
    connect(&m_session, &NoteEditorSession::checklistItemRequested, m_bodyEditor, &NoteTextView::insertChecklistItem);

    // 5. Bottom bar.
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("bottomBar"));
    buildBottomBar(bar);
    stack->addWidget(bar);

    // Only content changes that include this note's id refresh the look; changes to other notes
    // are ignored.
    connect(m_session.store().get(), &NoteStore::notesChanged, this,
        [this](const QList<QUuid>& ids, NoteStore::Changes what) {
            if (what.testFlag(NoteStore::Change::content) && ids.contains(m_session.noteID())) {
                refreshNoteLook();
            }
        });
    refreshNoteLook();
    // The saved tick is aligned to whole seconds counted from this moment, so it must be set
    // before scheduleSavedTick runs.
    m_builtAt = m_clock.monotonic();
    refreshSavedRow();
    scheduleSavedTick();
}

NoteChromeView::~NoteChromeView()
{
    // The session takes an edit still held only by the editor before the editor goes.
    (void)m_session.body();
}

void NoteChromeView::buildToolStrip()
{
    // The strip itself is the drag surface; the row of controls lies over it.
    auto* strip = new WindowDragHandle(this);
    strip->setObjectName(QStringLiteral("toolStrip"));
    strip->setFixedHeight(22);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 2, 0);
    row->setSpacing(6);

    auto* dots = new QHBoxLayout;
    dots->setSpacing(6);
    for (const NoteColor color : NoteColors::allCases) {
        auto* dot = new ColorDot(color, strip);
        // The colour is captured by value, so each dot sets its own colour.
        connect(dot, &QAbstractButton::clicked, this, [this, color] { m_session.setColor(color); });
        dots->addWidget(dot, 0, Qt::AlignVCenter);
        m_dots.append(dot);
    }
    row->addLayout(dots);

    auto* checklist = new SymbolButton(QSize(18, 18), 11, strip);
    checklist->setObjectName(QStringLiteral("checklistButton"));
    checklist->setToolTip(QStringLiteral("Insert checklist"));
    checklist->setAccessibleName(QStringLiteral("Insert checklist"));
    connect(checklist, &QAbstractButton::clicked, &m_session, &NoteEditorSession::requestChecklistItem);
    row->addWidget(checklist, 0, Qt::AlignVCenter);
    m_checklistButton = checklist;

    row->addSpacing(8);
    row->addStretch(1);

    auto* grip = new Grip(strip);
    row->addWidget(grip, 0, Qt::AlignVCenter);
    m_grip = grip;

    auto* pin = new SymbolButton(QSize(14, 14), 11, strip);
    pin->setObjectName(QStringLiteral("pinButton"));
    connect(pin, &QAbstractButton::clicked, this,
        [this] { m_session.store()->setPinned(m_session.noteID(), !shownPinned(m_session)); });
    row->addWidget(pin, 0, Qt::AlignVCenter);
    m_pinButton = pin;

    m_toolStrip = strip;
}

void NoteChromeView::buildBottomBar(QWidget* bar)
{
    bar->setMinimumHeight(36);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(8);
    auto* markComplete = new TextButton(QStringLiteral("Mark complete"), bar);
    markComplete->setObjectName(QStringLiteral("markCompleteButton"));
    connect(markComplete, &QAbstractButton::clicked, this, &NoteChromeView::markComplete);
    row->addWidget(markComplete, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // Ctrl+W reaches the window's own key handling, which closes the same way.
    auto* close = new TextButton(QStringLiteral("Close"), bar);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QAbstractButton::clicked, this, &NoteChromeView::closeRequested);
    row->addWidget(close, 0, Qt::AlignVCenter);
    m_markComplete = markComplete;
    m_close = close;
}

// A note missing from the store is shown as yellow.
NoteColor NoteChromeView::shownColor(const NoteEditorSession& session)
{
    const std::optional<Note> note = session.store()->note(session.noteID());
    return note ? note->color : NoteColor::yellow;
}

// A note missing from the store counts as unpinned.
bool NoteChromeView::shownPinned(const NoteEditorSession& session)
{
    const std::optional<Note> note = session.store()->note(session.noteID());
    return note && note->pinned;
}

QAbstractButton* NoteChromeView::colorDot(NoteColor color) const
{
    // QList::value returns a null pointer for an index outside the list rather than failing.
    return m_dots.value(NoteColors::index(color));
}

// Returns early when the inset is unchanged, which avoids a relayout and a repaint. The margins
// keep the constructor's 12, 8, 10, 4 with the inset added to the top.
void NoteChromeView::setTopInset(int inset)
{
    if (inset == m_topInset) {
        return;
    }
    m_topInset = inset;
    layout()->setContentsMargins(12, inset + 8, 10, 4);
    update();
}

QRect NoteChromeView::paperRect() const
{
    // The paper is the whole widget less the inset strip at the top, which paintEvent leaves
    // unpainted.
    return rect().adjusted(0, m_topInset, 0, 0);
}

void NoteChromeView::refreshNoteLook()
{
    const NoteColor color = shownColor(m_session);
    const bool pinned = shownPinned(m_session);
    const QColor fill = NoteColors::fill(color);
    const QColor ink = NoteColors::ink(color);

    // Marks only the dot at the shown colour's index as current; if that index had no dot, none
    // would be marked.
    for (QAbstractButton* dot : std::as_const(m_dots)) {
        auto* colorDot = static_cast<ColorDot*>(dot);
        colorDot->setCurrent(colorDot == m_dots.value(NoteColors::index(color)));
    }
    static_cast<SymbolButton*>(m_checklistButton)->setLook(QStringLiteral("checklist"), ink);
    static_cast<Grip*>(m_grip)->setInk(ink);
    auto* pin = static_cast<SymbolButton*>(m_pinButton);
    pin->setLook(pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"), ink);
    const QString pinLabel = pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin");
    pin->setToolTip(pinLabel);
    pin->setAccessibleName(pinLabel);

    QPalette titlePalette = m_titleField->palette();
    titlePalette.setColor(QPalette::Text, ink);
    titlePalette.setColor(QPalette::PlaceholderText, withAlpha(ink, 0.35));
    titlePalette.setColor(QPalette::Base, Qt::transparent);
    titlePalette.setColor(QPalette::Highlight, withAlpha(ink, 0.18));
    titlePalette.setColor(QPalette::HighlightedText, ink);
    m_titleField->setPalette(titlePalette);

    QPalette savedPalette = m_savedText->palette();
    savedPalette.setColor(QPalette::WindowText, withAlpha(ink, 0.55));
    m_savedText->setPalette(savedPalette);

    m_bodyEditor->setInk(ink);
    static_cast<TextButton*>(m_markComplete)->setInk(ink);
    static_cast<TextButton*>(m_close)->setInk(ink);

    // The view's own repaint depends only on m_shownColor, so it repaints only when the colour
    // changes; the children repaint themselves for ink.
    if (color != m_shownColor) {
        m_shownColor = color;
        update();
    }
    NoteWindowFill::apply(this, fill);
}

void NoteChromeView::refreshSavedRow()
{
    // The General pane's "Show \"Saved • now\"" switch hides the saved status in every window;
    // text the database has not taken yet is always said.
    const QString label = m_session.savedLabel(m_clock.now());
    const bool waiting = m_session.isWaitingToBeSaved();
    // The label shows only when it has text and either the note is waiting to be saved or the
    // setting is on; with the setting off and a save pending, it still shows.
    const bool shown = !label.isEmpty() && (waiting || m_session.settings()->showSavedLabel());
    // A height of 0 collapses the row, so the body editor takes its room.
    m_savedRow->setFixedHeight(shown ? 16 : 0);
    m_savedText->setVisible(shown);
    m_savedText->setText(shown ? label : QString());
}

void NoteChromeView::scheduleSavedTick()
{
    // No tick is needed while nothing has been saved, while a save is pending, or while the label
    // is hidden.
    if (!m_session.lastSavedAt() || m_session.isWaitingToBeSaved() || !m_session.settings()->showSavedLabel()) {
        m_savedTick.reset(); // the row shows nothing that changes with time
        return;
    }
    // Delays until the next whole second since construction: 3.4 elapsed gives 0.6. At exactly
    // 5.0, ceil leaves 0, so a full second is used instead of firing at once.
    const double elapsed = m_clock.monotonic() - m_builtAt;
    double delay = std::ceil(elapsed) - elapsed;
    if (delay < 1e-6) {
        delay += 1;
    }
    // Each tick refreshes the row and arms the next tick, so ticking continues until one of the
    // conditions above stops it.
    m_savedTick = m_clock.schedule(delay, [this] {
        refreshSavedRow();
        scheduleSavedTick();
    });
}

void NoteChromeView::markComplete()
{
    // Flushes before archiving so that pending edits are written while the note is still live, and
    // closes the window only afterwards.
    m_session.flush();
    m_session.store()->archive(m_session.noteID());
    m_session.requestClose();
}

void NoteChromeView::paintEvent(QPaintEvent* event)
{
    const QRect paper = paperRect();
    // An inset as tall as the widget leaves no paper, so nothing is painted.
    if (paper.isEmpty()) {
        return;
    }
    QPainter painter(this);
    // Where the repaint lies wholly on the paper away from its rounded corners
    // (as under a line of typing), the opaque paper covers the shadow: plain
    // paper gives the same pixels.
    const int radius = int(std::ceil(paperRadius));
    const QRect dirty = event->rect();
    // A dirty rectangle fits one of two bands: the paper narrowed left and right by the radius, or
    // the paper narrowed top and bottom. A rectangle touching a corner square fits neither and
    // takes the full path.
    if (paper.adjusted(radius, 0, -radius, 0).contains(dirty)
        || paper.adjusted(0, radius, 0, -radius).contains(dirty)) {
        painter.fillRect(dirty, NoteColors::fill(m_shownColor));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // The shadow is drawn first and the rounded paper is filled over it, so only the blur outside
    // the paper stays visible.
    DropShadow::paint(painter, QRectF(paper), paperRadius, shadowBlur, shadowOpacity, shadowDrop);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(paper), paperRadius, paperRadius);
    painter.fillPath(shape, NoteColors::fill(m_shownColor));
}

} // namespace pindory
