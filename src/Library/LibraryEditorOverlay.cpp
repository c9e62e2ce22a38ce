/*
 * Edits the selected note over the library: a dimmed backdrop that closes the editor when clicked,
 * under a centred paper card holding colour dots, a pin, title, tags, the body and an action bar.
 * Typing in a field writes the model's draft and schedules an autosave. The model's draft signals
 * write back into the fields. Selection changes and the store's notesChanged call refresh, which
 * re-reads the selected note, restyles every control in that note's ink, and hides the card when
 * there is none. An event filter on every focus stop handles Escape, Ctrl+Tab out of the body and
 * button keys, while moveFocus keeps Tab cycling inside the card.
 */
#include "LibraryEditorOverlay.h"

#include "DropShadow.h"
#include "LibraryButtonKeys.h"
#include "LibraryColorDot.h"
#include "LibraryGhostButton.h"
#include "LibraryModel.h"
#include "LibraryPaperFill.h"
#include "LibraryStyle.h"
#include "LibrarySymbolButton.h"
#include "NoteBodyFont.h"
#include "NoteBodyTextView.h"
#include "NoteStore.h"
#include "NoteTextView.h"
#include "Workspace.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace pindory {

namespace {

// Opacity of the black laid over the whole overlay, card area included, before the shadow is
// drawn.
constexpr double backdropOpacity = 0.52;

// The fields draw straight on the paper: no base fill, and the placeholder and selection are the
// text colour thinned (45% and 18%).
void styleField(QLineEdit* field, const QColor& text)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, LibraryStyle::withOpacity(text, 0.45));
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Highlight, LibraryStyle::withOpacity(text, 0.18));
    palette.setColor(QPalette::HighlightedText, text);
    field->setPalette(palette);
}

LibraryGhostButton::Look ghostLook(const QColor& ink)
{
    // One ink gives the whole look: the text, a faint 10% background, a demi-bold 11.5 font and
    // the focus ring.
    return { ink, LibraryStyle::withOpacity(ink, 0.1), LibraryStyle::font(11.5, QFont::DemiBold), 10, 6, 8, ink };
}

// The action bar: a hairline in ink along its top.
class ActionBar : public QWidget {
public:
    using QWidget::QWidget;
    QColor ink;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // A one-pixel line across the top at 12% of the ink; the bar paints nothing else, so the
        // paper shows through.
        painter.fillRect(QRectF(0, 0, width(), 1), LibraryStyle::withOpacity(ink, 0.12));
    }
};

} // namespace

// The paper card: takes every click over it, so none reaches the backdrop,
// and keeps Tab and Shift+Tab among its own controls.
class LibraryEditorOverlay::Card : public QWidget {
public:
    explicit Card(LibraryEditorOverlay& overlay)
        : QWidget(&overlay)
        , m_overlay(overlay)
    {
    }
    NoteColor color = NoteColor::yellow;
    QList<QAbstractButton*> dots;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        LibraryPaperFill::paint(painter, QRectF(rect()), color);
        // A colour dot's focus ring lies around it, on the card.
        for (const QAbstractButton* dot : std::as_const(dots)) {
            // Only the focused dot gets a ring. The overlay's event filter repaints the card
            // whenever a dot gains or loses focus, so the ring follows the focus.
            if (dot->hasFocus()) {
                static_cast<const LibraryColorDot*>(dot)->paintFocusRing(painter, NoteColors::ink(color));
            }
        }
    }
    // Accepting the press stops it from propagating up to the overlay.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    bool focusNextPrevChild(bool next) override
    {
        // A card on its way out lets the focus go as any widget does.
        return m_overlay.moveFocus(next) || QWidget::focusNextPrevChild(next);
    }

private:
    LibraryEditorOverlay& m_overlay;
};

// The dimmed area around the card: one button, "Close editor", that closes
// the editor when clicked. It lies under the card, which takes its own clicks.
class LibraryEditorOverlay::Backdrop : public QAbstractButton {
public:
    explicit Backdrop(QWidget* parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("editorBackdrop"));
        setAccessibleName(QStringLiteral("Close editor"));
        // Reachable by click and by assistive technology only; Tab never lands on it.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    // The dimming is painted by the overlay, with the card's shadow.
    void paintEvent(QPaintEvent*) override { }
};

LibraryEditorOverlay::LibraryEditorOverlay(LibraryModel& model, Workspace& workspace, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    m_backdrop = new Backdrop(this);
    // A click on the dim area, outside the card, closes the editor; clicks over the card are taken
    // by the card.
    connect(m_backdrop, &QAbstractButton::clicked, this, [this] { m_model.closeEditor(); });
    build(workspace);

    connect(&m_model, &LibraryModel::draftTitleChanged, this, [this](const QString& title) {
        // Guarded because QLineEdit::setText puts the caret at the end and resets the field's undo
        // history. A draft change that came from this field's own typing then leaves the field
        // alone.
        if (m_title->text() != title) {
            m_title->setText(title);
        }
    });
    connect(&m_model, &LibraryModel::draftTagsChanged, this, [this](const QString& tags) {
        if (m_tags->text() != tags) {
            m_tags->setText(tags);
        }
    });
    // The body is connected directly; unlike the title and tags, no equality check is made here.
    connect(&m_model, &LibraryModel::draftBodyChanged, m_body, &NoteTextView::setText);
    connect(&m_model, &LibraryModel::bodyFontChanged, this, [this] {
        m_body->setBodyFont(m_model.bodyFont());
        m_title->setFont(NoteBodyFont::titleFont(m_model.bodyFont(), 20, QFont::DemiBold));
    });
    // Any change to the selection or to the stored notes re-reads the selected note, so the card
    // follows its colour, pin and archive state.
    connect(&m_model, &LibraryModel::selectedIDChanged, this, &LibraryEditorOverlay::refresh);
    connect(m_model.store().get(), &NoteStore::notesChanged, this, &LibraryEditorOverlay::refresh);
    // Sets the initial state, including hiding the card if nothing is selected yet.
    refresh();
}

LibraryEditorOverlay::~LibraryEditorOverlay() = default;

void LibraryEditorOverlay::build(Workspace& workspace)
{
    m_card = new Card(*this);
    m_card->setObjectName(QStringLiteral("editorCard"));
    m_card->setAccessibleName(QStringLiteral("Edit note"));
    auto* stack = new QVBoxLayout(m_card);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(0);

    // Header: colour dots, a spacer, the pin.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* dots = new QHBoxLayout;
    // Each dot carries 3 of padding: the circles stand 6 apart.
    dots->setSpacing(0);
    // One dot per colour, in allCases order; colorDot later looks dots up in m_dots by
    // NoteColors::index.
    for (const NoteColor color : NoteColors::allCases) {
        LibraryColorDot::Look look;
        look.diameter = 12;
        auto* dot = new LibraryColorDot(color, look, m_card);
        const QString name = LibraryStyle::capitalized(NoteColors::rawValue(color));
        dot->setToolTip(name);
        dot->setAccessibleName(name);
        dot->setFocusPolicy(Qt::TabFocus);
        connect(dot, &QAbstractButton::clicked, this, [this, color] {
            // The selection is read at click time; with nothing selected the click does nothing.
            const QUuid id = m_model.selectedID();
            if (!id.isNull()) {
                m_model.setColor(color, id);
            }
        });
        dots->addWidget(dot);
        m_dots.append(dot);
    }
    // The card keeps its own list so that its paintEvent can find the focused dot.
    m_card->dots = m_dots;
    header->addLayout(dots);
    header->addStretch(1);
    auto* pin = new LibrarySymbolButton(QSize(18, 18), 12, m_card);
    pin->setObjectName(QStringLiteral("pinButton"));
    pin->setFocusPolicy(Qt::TabFocus);
    connect(pin, &QAbstractButton::clicked, this, [this] { m_model.togglePin(); });
    header->addWidget(pin);
    m_pin = pin;
    stack->addLayout(header);
    stack->addSpacing(8);

    m_title = new QLineEdit(m_card);
    m_title->setObjectName(QStringLiteral("titleField"));
    m_title->setPlaceholderText(QStringLiteral("Title"));
    m_title->setAccessibleName(QStringLiteral("Title"));
    m_title->setFrame(false);
    m_title->setFont(NoteBodyFont::titleFont(m_model.bodyFont(), 20, QFont::DemiBold));
    m_title->setTextMargins(0, 0, 0, 0);
    // textEdited fires only for user edits, not for setText. Setting the field from the draft
    // therefore neither writes the draft back nor schedules an autosave.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.setDraftTitle(text);
        m_model.scheduleAutosave();
    });
    stack->addWidget(m_title);
    stack->addSpacing(6);

    m_tags = new QLineEdit(m_card);
    m_tags->setObjectName(QStringLiteral("tagsField"));
    m_tags->setPlaceholderText(QStringLiteral("Tags, comma-separated"));
    m_tags->setAccessibleName(QStringLiteral("Tags"));
    m_tags->setFrame(false);
    m_tags->setFont(LibraryStyle::font(12.5, QFont::Normal));
    m_tags->setTextMargins(0, 0, 0, 0);
    connect(m_tags, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.setDraftTags(text);
        m_model.scheduleAutosave();
    });
    stack->addWidget(m_tags);
    stack->addSpacing(8);

    m_body = new NoteTextView(workspace, m_card);
    m_body->setObjectName(QStringLiteral("bodyEditor"));
    m_body->textView()->setAccessibleName(QStringLiteral("Body"));
    NoteTextView::Inputs inputs;
    inputs.text = m_model.draftBody();
    inputs.font = m_model.bodyFont();
    m_body->setInputs(inputs);
    connect(m_body, &NoteTextView::textEdited, this, [this] {
        m_model.setDraftBody(m_body->text());
        m_model.scheduleAutosave();
    });
    // Stretch 1 gives the body all extra height as the card grows.
    stack->addWidget(m_body, 1);
    stack->addSpacing(8);

    auto* bar = new ActionBar(m_card);
    bar->setObjectName(QStringLiteral("actionBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 10, 0, 0);
    row->setSpacing(8);
    // Built in black; refresh restyles these buttons in the note's ink once a note is shown.
    m_archive = new LibraryGhostButton(QStringLiteral("Archive"), ghostLook(Qt::black), bar);
    m_archive->setObjectName(QStringLiteral("archiveButton"));
    connect(m_archive, &QAbstractButton::clicked, this, [this] { actOnSelection(&LibraryModel::archiveOrRestore); });
    m_delete = new LibraryGhostButton(QStringLiteral("Delete"), ghostLook(Qt::black), bar);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    connect(m_delete, &QAbstractButton::clicked, this, [this] { actOnSelection(&LibraryModel::deleteNote); });
    m_close = new LibraryGhostButton(QStringLiteral("Close"), ghostLook(Qt::black), bar);
    m_close->setObjectName(QStringLiteral("closeButton"));
    connect(m_close, &QAbstractButton::clicked, this, [this] { m_model.closeEditor(); });
    m_open = new LibraryGhostButton(QStringLiteral("Open as Sticky"), ghostLook(Qt::black), bar);
    m_open->setObjectName(QStringLiteral("openButton"));
    connect(m_open, &QAbstractButton::clicked, this, [this] { actOnSelection(&LibraryModel::openNote); });
    row->addWidget(m_archive);
    row->addWidget(m_delete);
    row->addStretch(1);
    row->addSpacing(8);
    row->addWidget(m_close);
    row->addWidget(m_open);
    stack->addWidget(bar);
    m_actionBar = bar;

    for (QAbstractButton* button : { m_archive, m_delete, m_close, m_open }) {
        // Tab focus only: clicking a button does not take the focus from the field being edited.
        button->setFocusPolicy(Qt::TabFocus);
    }

    // Escape closes the editor wherever the focus is inside it; the buttons
    // also take Return, the body Ctrl+Tab.
    for (QWidget* stop : focusChain()) {
        // Filtering each stop lets Escape close the editor from any of them, including the body's
        // inner text view.
        stop->installEventFilter(this);
    }
    // The overlay also filters its own events, so keys that reach the overlay itself are handled
    // too.
    installEventFilter(this);
}

QList<QWidget*> LibraryEditorOverlay::focusChain() const
{
    // This order is the Tab order moveFocus walks: the dots, pin, title, tags, body text view,
    // then Archive, Delete, Close and Open.
    QList<QWidget*> stops;
    for (QAbstractButton* dot : m_dots) {
        stops << dot;
    }
    stops << m_pin << m_title << m_tags << m_body->textView() << m_archive << m_delete << m_close << m_open;
    return stops;
}

bool LibraryEditorOverlay::moveFocus(bool forward)
{
    const QList<QWidget*> stops = focusChain();
    const qsizetype count = stops.size();
    // The index is -1 when the focused widget is not in the chain.
    const qsizetype current = stops.indexOf(window()->focusWidget());
    for (qsizetype step = 1; step <= count; ++step) {
        // Say there are 12 stops with the focus on the last (11). Forward step 1 gives (11 + 1) %
        // 12 = 0, wrapping to the first stop; backward step 1 gives (11 + 11) % 12 = 10. With no
        // current stop, forward tries 0 first and backward tries 11.
        const qsizetype index
            = current < 0 ? (forward ? step - 1 : count - step) : (current + (forward ? step : count - step)) % count;
        QWidget* stop = stops.at(index);
        // Hidden or disabled stops are skipped. After count steps every stop has been tried, the
        // current one last.
        if (stop->isVisible() && stop->isEnabled()) {
            stop->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

QWidget* LibraryEditorOverlay::card() const
{
    return m_card;
}

QAbstractButton* LibraryEditorOverlay::colorDot(NoteColor color) const
{
    // value() yields null for an index outside the list instead of asserting.
    return m_dots.value(NoteColors::index(color));
}

QSizeF LibraryEditorOverlay::cardSize(const QSizeF& area)
{
    // Each side loses a margin (40 across, 24 down) and is then clamped between its minimum and
    // maximum; e.g. an area 600 wide starts from 560.
    return QSizeF(std::min(std::max(area.width() - 40, minimumCardWidth), maximumCardWidth),
        std::min(std::max(area.height() - 24, minimumCardHeight), maximumCardHeight));
}

QRect LibraryEditorOverlay::cardRect() const
{
    // A hidden card reports an empty rect, even though it keeps its last geometry.
    return m_card->isVisibleTo(this) ? m_card->geometry() : QRect();
}

void LibraryEditorOverlay::actOnSelection(void (LibraryModel::*operation)(const QUuid&))
{
    // A copy: the operation may change the selection while it runs.
    const QUuid id = m_model.selectedID();
    if (!id.isNull()) {
        (m_model.*operation)(id);
    }
}

void LibraryEditorOverlay::placeCard()
{
    // The backdrop fills the overlay. It was created before the card, so the card lies above it
    // and takes its own clicks.
    m_backdrop->setGeometry(rect());
    const QSizeF size = cardSize(QSizeF(this->size()));
    // Centred: an 800 × 600 overlay with a 560 × 420 card puts the card's origin at (120, 90).
    const QPointF origin((width() - size.width()) / 2, (height() - size.height()) / 2);
    // toAlignedRect rounds outward to whole pixels, so a fractional size never shrinks the card.
    m_card->setGeometry(QRectF(origin, size).toAlignedRect());
}

void LibraryEditorOverlay::refresh()
{
    // The optional is empty when nothing is selected or the selected note is no longer in the
    // store.
    const std::optional<Note> note = m_model.store()->note(m_model.selectedID());
    m_card->setVisible(note.has_value());
    // With no note only the dimming is painted, with no card and no shadow.
    if (!note) {
        update();
        return;
    }
    const QColor ink = NoteColors::ink(note->color);
    m_card->color = note->color;
    for (QAbstractButton* button : std::as_const(m_dots)) {
        auto* dot = static_cast<LibraryColorDot*>(button);
        // Only the dot of the note's own colour is marked; every mark ring uses the note's ink.
        dot->setMarked(dot->color() == note->color);
        dot->setMarkColor(ink);
    }
    auto* pin = static_cast<LibrarySymbolButton*>(m_pin);
    pin->setSymbol(note->pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"),
        LibraryStyle::withOpacity(ink, note->pinned ? 0.9 : 0.45));
    const QString pinLabel = note->pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin");
    pin->setToolTip(pinLabel);
    pin->setAccessibleName(pinLabel);

    // Restyled on every refresh, because the note's colour, and so its ink, may have changed.
    styleField(m_title, ink);
    styleField(m_tags, LibraryStyle::withOpacity(ink, 0.7));
    // Guarded as in the draft signal handlers, so a refresh that leaves the text unchanged keeps
    // the caret where it is.
    if (m_title->text() != m_model.draftTitle()) {
        m_title->setText(m_model.draftTitle());
    }
    if (m_tags->text() != m_model.draftTags()) {
        m_tags->setText(m_model.draftTags());
    }
    m_body->setInk(ink);
    m_body->setBodyFont(m_model.bodyFont());
    m_title->setFont(NoteBodyFont::titleFont(m_model.bodyFont(), 20, QFont::DemiBold));
    m_body->setText(m_model.draftBody());

    static_cast<ActionBar*>(m_actionBar)->ink = ink;
    const QString archiveLabel
        = note->state == NoteState::archived ? QStringLiteral("Restore") : QStringLiteral("Archive");
    m_archive->setText(archiveLabel);
    m_archive->setAccessibleName(archiveLabel);
    // Open is left out; it gets an inverted look below: an ink background with the paper colour
    // for its text and focus ring.
    for (QAbstractButton* button : { m_archive, m_delete, m_close }) {
        static_cast<LibraryGhostButton*>(button)->setLook(ghostLook(ink));
    }
    pin->setFocusRingColor(ink);
    LibraryGhostButton::Look openLook = ghostLook(ink);
    openLook.text = NoteColors::fill(note->color);
    openLook.background = ink;
    openLook.focusRing = NoteColors::fill(note->color);
    static_cast<LibraryGhostButton*>(m_open)->setLook(openLook);
    m_actionBar->update();
    m_card->update();
    update();
}

void LibraryEditorOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), LibraryStyle::withOpacity(Qt::black, backdropOpacity));
    // The shadow is painted here, around the card's geometry, because the card's own painting is
    // clipped to its rect.
    if (m_card->isVisibleTo(this)) {
        painter.setRenderHint(QPainter::Antialiasing);
        DropShadow::paint(painter, QRectF(m_card->geometry()), cornerRadius, 18, 0.4, 12);
    }
}

void LibraryEditorOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Placement depends only on the overlay's size, so every resize re-centres and re-sizes the
    // card.
    placeCard();
}

bool LibraryEditorOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is dropped so a key from the keypad counts as unmodified.
        const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
        // Escape closes only with no modifiers held.
        if (key->key() == Qt::Key_Escape && held == Qt::NoModifier) {
            m_model.closeEditor();
            return true;
        }
        // Tab types in the body; with Ctrl it leaves, as from any text editor.
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        // Matches Ctrl+Tab, or Ctrl+Shift+Tab (which arrives as Backtab), on the body only: held
        // minus Shift must be exactly Ctrl. Any Shift or Backtab moves backward.
        if (watched == m_body->textView() && tab && (held & ~Qt::ShiftModifier) == Qt::ControlModifier) {
            moveFocus(key->key() == Qt::Key_Tab && !(held & Qt::ShiftModifier));
            return true;
        }
        // Any other key on a button is offered to LibraryButtonKeys; if it takes the key, the
        // event stops here.
        if (LibraryButtonKeys::press(qobject_cast<QAbstractButton*>(watched), event)) {
            return true;
        }
    }
    // A dot's focus ring is drawn by the card, so a dot gaining or losing focus repaints the card.
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        && m_dots.contains(qobject_cast<QAbstractButton*>(watched))) {
        m_card->update();
    }
    // Every event not handled above, including those handled only by the repaint, goes on to its
    // target.
    return QWidget::eventFilter(watched, event);
}

void LibraryEditorOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // refresh first sets the card's visibility and contents; placeCard then sizes and centres it
    // for the current size.
    refresh();
    placeCard();
    // Each time the card comes up, the caret goes to the title.
    QTimer::singleShot(0, m_title, [title = m_title] {
        if (title->isVisible()) {
            title->setFocus(Qt::OtherFocusReason);
        }
    });
}

} // namespace pindory
