/*
 * Builds the library's toolbar row: the search field, the state filter segment, the colour dots,
 * the sort menu and the New Note button. Each control writes its change straight into
 * LibraryModel. The model's change signals call refresh, which pulls the query, filter, colour set
 * and order back into the controls, so what they show always comes from the model. An event filter
 * on the controls tracks the search field's focus for its frame and repaints the toolbar when a
 * button's focus changes. It also passes events to LibraryButtonKeys, which may consume them.
 */
#include "LibraryToolbar.h"

#include "FocusRing.h"
#include "Icons.h"
#include "LibraryButtonKeys.h"
#include "LibraryChrome.h"
#include "LibraryColorDot.h"
#include "LibraryGhostButton.h"
#include "LibraryModel.h"
#include "LibraryStyle.h"
#include "LibrarySymbolButton.h"
#include "RoundedBox.h"
#include "ScreenCatalog.h"

#include <QActionGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QWidgetAction>

#include <cmath>

namespace pindory {

namespace {

// The current segment gets amber text on an 18% amber fill; the others get ink2 text on a
// transparent fill. The last three numbers fill LibraryGhostButton::Look's remaining fields in its
// order.
LibraryGhostButton::Look segmentLook(bool current)
{
    return { current ? LibraryChrome::amber() : LibraryChrome::ink2(),
        current ? LibraryStyle::withOpacity(LibraryChrome::amber(), 0.18) : QColor(Qt::transparent),
        LibraryStyle::font(11.5, QFont::DemiBold), 11, 5, 6 };
}

// Writes the colour in style-sheet form with alpha as the integer 0–255 from QColor::alpha, so an
// opaque colour at 0.18 opacity prints an alpha of about 46.
QString rgba(const QColor& color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// The sort menu in the library's own dark colours, whatever the desktop's
// theme: the toast's ground with a hairline edge, light items, the current
// hover in amber, and the picker's title "Sort" as a small header set in
// from the edge.
void styleSortMenu(QMenu* menu)
{
    // The style sheet's selectors match this name, so its rules reach only this menu.
    menu->setObjectName(QStringLiteral("sortMenu"));
    QPalette colours = menu->palette();
    for (const QPalette::ColorRole role : { QPalette::Window, QPalette::Base, QPalette::Button }) {
        colours.setColor(role, LibraryChrome::toastFill());
    }
    for (const QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText }) {
        colours.setColor(role, LibraryChrome::ink());
    }
    colours.setColor(QPalette::Highlight, LibraryStyle::withOpacity(LibraryChrome::amber(), 0.18));
    colours.setColor(QPalette::HighlightedText, LibraryChrome::amber());
    menu->setPalette(colours);
    menu->setFont(LibraryStyle::font(12.5, QFont::Normal));
    // The 28px left item padding clears the check indicator, which sits 9px in and is 12px wide
    // and so ends at 21px.
    menu->setStyleSheet(
        QStringLiteral("QMenu#sortMenu { background-color: %1; border: 1px solid %2; padding: 6px; }"
                       "QMenu#sortMenu::item { color: %3; background: transparent;"
                       " padding: 5px 16px 5px 28px; }"
                       "QMenu#sortMenu::item:selected { color: %4; background-color: %5; }"
                       "QMenu#sortMenu::indicator { width: 12px; height: 12px; left: 9px; }")
            .arg(rgba(LibraryChrome::toastFill()), rgba(LibraryChrome::hair()), rgba(LibraryChrome::ink()),
                rgba(LibraryChrome::amber()), rgba(LibraryStyle::withOpacity(LibraryChrome::amber(), 0.18))));

    // setDefaultWidget hands the label to the action, which then owns it.
    auto* header = new QLabel(QStringLiteral("Sort"));
    header->setObjectName(QStringLiteral("sortMenuHeader"));
    header->setFont(LibraryStyle::font(11, QFont::DemiBold));
    header->setContentsMargins(10, 4, 10, 4);
    QPalette headerColours = header->palette();
    headerColours.setColor(QPalette::WindowText, LibraryChrome::ink2());
    header->setPalette(headerColours);
    auto* title = new QWidgetAction(menu);
    title->setDefaultWidget(header);
    // Disabled so the title cannot be triggered or highlighted. It is not checkable, so refresh
    // skips it when matching sort orders.
    title->setEnabled(false);
    menu->addAction(title);
}

} // namespace

// The search field's frame: the magnifying glass and the text field on a dark
// rounded box whose border turns amber, with the focus ring around it, while
// focused.
class LibraryToolbar::SearchBox : public QWidget {
public:
    explicit SearchBox(QWidget* parent)
        : QWidget(parent)
    {
    }
    // Set by the toolbar's event filter from the line edit's focus events, since the frame itself
    // never takes focus.
    bool focused = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Inset by 4 on every side, leaving room for the focus ring drawn around the box. With the
        // fixed height of 38, the box is 30 tall.
        const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
        RoundedBox::paint(painter, box, 8, LibraryStyle::withOpacity(Qt::black, 0.28),
            focused ? LibraryStyle::withOpacity(LibraryChrome::amber(), 0.55) : LibraryChrome::hair());
        if (focused) {
            FocusRing::paintAround(painter, box, 8, LibraryChrome::ink());
        }
    }
};

// The state filter's background: a dark rounded box with a hairline border.
class LibraryToolbar::Segment : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Fills the whole widget; the buttons sit 2 in from this edge.
        RoundedBox::paint(
            painter, QRectF(rect()), 8, LibraryStyle::withOpacity(Qt::black, 0.35), LibraryChrome::hair());
    }
};

// The sort menu's face: the current order and a chevron.
class LibraryToolbar::SortFace : public QAbstractButton {
public:
    explicit SortFace(QWidget* parent)
        : QAbstractButton(parent)
    {
        // Tab reaches it; a mouse click does not move focus to it.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(30);
    }
    // As wide as the widest order's label needs, so the toolbar stays put
    // when the order changes.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(LibraryStyle::font(12, QFont::DemiBold));
        double widest = 0;
        for (const LibrarySortOrder order : LibrarySortOrders::allCases) {
            widest = std::max(widest, metrics.horizontalAdvance(LibrarySortOrders::label(order)));
        }
        // The widest label plus a 6 gap, the chevron and 10 of padding on each side. A 60-wide
        // label with a 9-wide chevron gives ceil(95) = 95.
        return QSize(static_cast<int>(std::ceil(widest + 6 + chevronWidth() + 20)), 30);
    }
    static double chevronWidth() { return Icons::glyphPixelSize(8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (isDown()) {
            painter.setOpacity(0.7);
        }
        RoundedBox::paint(
            painter, QRectF(rect()), 8, LibraryStyle::withOpacity(Qt::black, 0.22), LibraryChrome::hair());
        const QFont font = LibraryStyle::font(12, QFont::DemiBold);
        const QFontMetricsF metrics(font);
        const double textWidth = metrics.horizontalAdvance(text());
        painter.setFont(font);
        painter.setPen(LibraryChrome::ink2());
        // The text starts 10 in from the left, and the chevron follows 6 after the text's measured
        // advance.
        painter.drawText(QRectF(10, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        const double glyph = chevronWidth();
        // The chevron is centred vertically: on the 30-tall face, a 9-pixel glyph starts at 10.5.
        Icons::paint(painter, QRectF(10 + textWidth + 6, (height() - glyph) / 2, glyph, glyph),
            QStringLiteral("chevron.down"), 8, LibraryChrome::ink2());
        if (hasFocus()) {
            painter.setOpacity(1);
            FocusRing::paintInside(painter, QRectF(rect()), 8, LibraryChrome::ink());
        }
    }
};

LibraryToolbar::LibraryToolbar(LibraryModel& model, ScreenCatalog& screens, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_screens(screens)
{
    setObjectName(QStringLiteral("libraryToolbar"));
    auto* row = new QHBoxLayout(this);
    // The search frame reaches 4 beyond its box (room for the glow), so the
    // row's own margins are 4 smaller on those sides.
    row->setContentsMargins(14 - 4, 10 - 4, 14, 10 - 4);
    // Items stand 10 apart; the spacing is added by hand because the search
    // frame's glow room counts towards it.
    row->setSpacing(0);

    // Search field. The frame reaches 4 beyond the box for the glow.
    m_searchBox = new SearchBox(this);
    m_searchBox->setObjectName(QStringLiteral("searchBox"));
    // The box is 160–280 wide; the extra 8 is the 4 of glow room on each side.
    m_searchBox->setMinimumWidth(160 + 8);
    m_searchBox->setMaximumWidth(280 + 8);
    m_searchBox->setFixedHeight(30 + 8);
    m_searchBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* searchRow = new QHBoxLayout(m_searchBox);
    // On each side, 4 is glow room and 10 is padding inside the box.
    searchRow->setContentsMargins(4 + 10, 4, 4 + 10, 4);
    searchRow->setSpacing(6);
    auto* glass = new LibrarySymbolButton(QSize(14, 14), 12, m_searchBox);
    glass->setSymbol(QStringLiteral("magnifyingglass"), LibraryChrome::mute());
    // Clicks on the glass pass to the frame beneath instead of being taken by this button.
    glass->setAttribute(Qt::WA_TransparentForMouseEvents);
    searchRow->addWidget(glass);
    m_search = new QLineEdit(m_searchBox);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setFrame(false);
    m_search->setPlaceholderText(QStringLiteral("Search titles, bodies, tags"));
    m_search->setAccessibleName(QStringLiteral("Search"));
    m_search->setFont(LibraryStyle::font(12.5, QFont::Normal));
    QPalette searchPalette = m_search->palette();
    searchPalette.setColor(QPalette::Text, LibraryChrome::ink());
    searchPalette.setColor(QPalette::PlaceholderText, LibraryChrome::mute());
    // A transparent base lets the dark box painted by the frame show through the field.
    searchPalette.setColor(QPalette::Base, Qt::transparent);
    searchPalette.setColor(QPalette::Highlight, LibraryStyle::withOpacity(LibraryChrome::amber(), 0.35));
    searchPalette.setColor(QPalette::HighlightedText, LibraryChrome::ink());
    m_search->setPalette(searchPalette);
    m_search->installEventFilter(this);
    // textEdited fires only for the user's own edits, not for setText, so refresh writing the
    // model's query back does not call setQuery again.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setQuery(text); });
    searchRow->addWidget(m_search, 1);
    row->addWidget(m_searchBox, 1);
    // The search frame's 4 of glow room makes up the rest of the 10 gap.
    row->addSpacing(10 - 4);

    // State filter.
    auto* segment = new Segment(this);
    segment->setObjectName(QStringLiteral("filterSegment"));
    auto* segmentRow = new QHBoxLayout(segment);
    segmentRow->setContentsMargins(2, 2, 2, 2);
    segmentRow->setSpacing(2);
    for (const LibraryFilter filter : LibraryFilters::allCases) {
        const QString label = LibraryFilters::label(filter);
        auto* button = new LibraryGhostButton(label, segmentLook(false), segment);
        button->setObjectName(QStringLiteral("filter-") + LibraryFilters::rawValue(filter));
        button->setToolTip(label);
        button->setFocusPolicy(Qt::TabFocus);
        button->installEventFilter(this);
        // The click only tells the model. The segment's highlight changes when filterChanged
        // reaches refresh.
        connect(button, &QAbstractButton::clicked, this, [this, filter] { m_model.setFilter(filter); });
        segmentRow->addWidget(button);
        // filterButton looks buttons up by the filter's integer value, so this list must follow
        // the enum's order, which allCases supplies here.
        m_filters.append(button);
    }
    row->addWidget(segment, 0, Qt::AlignVCenter);
    // The dots' own padding of 3 counts towards the gaps around them.
    row->addSpacing(10 - 3);

    // Colour filter; each dot carries 3 of padding, so 6 - 6 apart.
    auto* dots = new QHBoxLayout;
    dots->setSpacing(0);
    for (const NoteColor color : NoteColors::allCases) {
        LibraryColorDot::Look look;
        look.diameter = 14;
        look.ringOpacity = 0.22;
        look.ringWidth = 0.5;
        look.markedRingOpacity = 0.22;
        look.markedRingWidth = 0.5;
        look.markColor = LibraryChrome::amber();
        auto* dot = new LibraryColorDot(color, look, this);
        const QString raw = NoteColors::rawValue(color);
        dot->setToolTip(LibraryStyle::capitalized(raw));
        dot->setAccessibleName(QStringLiteral("Filter ") + raw);
        // A toggle: a screen reader tells whether the colour is in the filter.
        dot->setCheckable(true);
        dot->setFocusPolicy(Qt::TabFocus);
        dot->installEventFilter(this);
        // The mark and checked state are not set here but come back from the model through
        // refresh.
        connect(dot, &QAbstractButton::clicked, this, [this, color] { m_model.toggleColor(color); });
        dots->addWidget(dot);
        // colorDot finds a dot by NoteColors::index, so this list keeps allCases order.
        m_dots.append(dot);
    }
    row->addLayout(dots);
    row->addSpacing(10 - 3);
    // After the last dot the gap is at least 3 of padding, plus 7 and 8, which makes 18 before the
    // stretch.
    row->addSpacing(8);
    row->addStretch(1);
    row->addSpacing(10);

    // Sort menu.
    auto* sort = new SortFace(this);
    sort->setObjectName(QStringLiteral("sortButton"));
    sort->setToolTip(QStringLiteral("Sort"));
    sort->setAccessibleName(QStringLiteral("Sort"));
    // Parented to the sort face, which owns and deletes it.
    m_sortMenu = new QMenu(sort);
    styleSortMenu(m_sortMenu);
    auto* group = new QActionGroup(m_sortMenu);
    // Checking one order unchecks the others.
    group->setExclusive(true);
    for (const LibrarySortOrder order : LibrarySortOrders::allCases) {
        QAction* item = m_sortMenu->addAction(LibrarySortOrders::label(order));
        item->setCheckable(true);
        // refresh matches this raw value against the model's order to tick the current item.
        item->setData(LibrarySortOrders::rawValue(order));
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, order] { m_model.setSortOrder(order); });
    }
    connect(sort, &QAbstractButton::clicked, this,
        [this, sort] { m_sortMenu->popup(sort->mapToGlobal(QPoint(0, sort->height() + 4))); });
    sort->installEventFilter(this);
    row->addWidget(sort, 0, Qt::AlignVCenter);
    row->addSpacing(10);
    m_sort = sort;

    // New Note.
    auto* newNote = new LibrarySymbolButton(QSize(30, 30), 13, this);
    newNote->setObjectName(QStringLiteral("newNoteButton"));
    newNote->setSymbol(QStringLiteral("plus"), LibraryChrome::amber());
    // The same 22% black fill, hairline and 8 corner radius as the sort face.
    newNote->setBackground(LibraryStyle::withOpacity(Qt::black, 0.22), LibraryChrome::hair(), 8);
    newNote->setToolTip(QStringLiteral("New Note"));
    newNote->setAccessibleName(QStringLiteral("New Note"));
    newNote->setFocusPolicy(Qt::TabFocus);
    newNote->installEventFilter(this);
    connect(newNote, &QAbstractButton::clicked, this, &LibraryToolbar::createNote);
    row->addWidget(newNote, 0, Qt::AlignVCenter);
    m_newNote = newNote;

    connect(&m_model, &LibraryModel::queryChanged, this, &LibraryToolbar::refresh);
    connect(&m_model, &LibraryModel::filterChanged, this, &LibraryToolbar::refresh);
    connect(&m_model, &LibraryModel::colorFilterChanged, this, &LibraryToolbar::refresh);
    connect(&m_model, &LibraryModel::sortOrderChanged, this, &LibraryToolbar::refresh);
    // Loads the model's current state into the fresh controls, since no change signal has fired
    // yet.
    refresh();
}

LibraryToolbar::~LibraryToolbar() = default;

QAbstractButton* LibraryToolbar::filterButton(LibraryFilter filter) const
{
    // QList::value returns nullptr for an index outside the list.
    return m_filters.value(static_cast<int>(filter));
}

QAbstractButton* LibraryToolbar::colorDot(NoteColor color) const
{
    return m_dots.value(NoteColors::index(color));
}

void LibraryToolbar::refresh()
{
    // The comparison matters because setText clears the field's undo history and moves the cursor
    // to the end; an echo of the user's own edit therefore leaves the field alone.
    if (m_search->text() != m_model.query()) {
        m_search->setText(m_model.query());
    }
    for (const LibraryFilter filter : LibraryFilters::allCases) {
        // Every entry of m_filters was created as a LibraryGhostButton in the constructor.
        auto* button = static_cast<LibraryGhostButton*>(filterButton(filter));
        button->setLook(segmentLook(filter == m_model.filter()));
    }
    for (QAbstractButton* button : std::as_const(m_dots)) {
        auto* dot = static_cast<LibraryColorDot*>(button);
        const bool selected = m_model.colorFilter().contains(dot->color());
        // setMarked drives the drawn mark, while setChecked reports the same state to screen
        // readers through the checkable button.
        dot->setMarked(selected);
        dot->setChecked(selected);
    }
    const QString order = LibrarySortOrders::rawValue(m_model.sortOrder());
    for (QAction* item : m_sortMenu->actions()) {
        // Only the order items are checkable; the disabled "Sort" title is skipped.
        if (item->isCheckable()) {
            item->setChecked(item->data().toString() == order);
        }
    }
    m_sort->setText(LibrarySortOrders::label(m_model.sortOrder()));
    // sizeHint depends on the widest label rather than the current one, so this width stays the
    // same across orders.
    m_sort->setFixedWidth(m_sort->sizeHint().width());
    m_sort->update();
}

void LibraryToolbar::createNote()
{
    // Without a main screen the first listed screen is used. With no screens at all, no note is
    // made.
    std::optional<Screen> screen = m_screens.mainScreen();
    if (!screen) {
        const QList<Screen> all = m_screens.screens();
        if (all.isEmpty()) {
            return;
        }
        screen = all.first();
    }
    m_model.createNote(*screen);
}

bool LibraryToolbar::eventFilter(QObject* watched, QEvent* event)
{
    // Only the line edit's focus events drive the frame's amber border and ring.
    if (watched == m_search && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        m_searchBox->focused = event->type() == QEvent::FocusIn;
        m_searchBox->update();
    }
    // This is null for the line edit and for any watched object that is not a button.
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // A colour dot's ring lies around it, on the toolbar.
        update();
    }
    // Returning true consumes the event, so the watched widget never receives it.
    if (LibraryButtonKeys::press(button, event)) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void LibraryToolbar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A 92% fill of matrix2, with a 1-pixel hairline along the bottom edge.
    painter.fillRect(rect(), LibraryStyle::withOpacity(LibraryChrome::matrix2(), 0.92));
    painter.fillRect(QRectF(0, height() - 1, width(), 1), LibraryChrome::hair());
    // The focused colour dot's ring lies around it, on the toolbar.
    for (const QAbstractButton* dot : std::as_const(m_dots)) {
        if (dot->hasFocus()) {
            static_cast<const LibraryColorDot*>(dot)->paintFocusRing(painter, LibraryChrome::ink());
        }
    }
}

} // namespace pindory
