/*
 * Keeps the application's preferences in memory, backed by one text row per key in the note
 * store's settings table. The constructor reads each row once, turning missing or unknown text
 * into defaults; each setter goes through assign(), which writes the row and, only on a real
 * change, emits the matching NOTIFY signal through notify(). Launch at login is handled apart
 * because the login-item service decides its real state, and resetToDefaults() holds the other
 * notifications until every value is reset. The last-used colour, frame and display go straight
 * through row() and writeRow().
 */
#include "AppSettings.h"

#include "LaunchAtLogin.h"
#include "NoteStore.h"
#include "NumberText.h"

#include <QScopeGuard>

#include <cmath>

namespace pindory {

namespace {

const QString keyEdge = QStringLiteral("edge");
const QString keyFanMode = QStringLiteral("fanMode");
const QString keyKeepOpen = QStringLiteral("keepOpen");
const QString keyOverFullscreen = QStringLiteral("overFullscreen");
const QString keyTextSize = QStringLiteral("textSize");
const QString keyFont = QStringLiteral("font");
const QString keyLaunchAtLogin = QStringLiteral("launchAtLogin");
const QString keyShowMenuBarTitle = QStringLiteral("showMenuBarTitle");
const QString keyShowSavedLabel = QStringLiteral("showSavedLabel");
const QString keyDefaultColor = QStringLiteral("defaultColor");
const QString keyFanCardWidth = QStringLiteral("fanCardWidth");
const QString keyLastColor = QStringLiteral("lastColor");
const QString keyLastPosX = QStringLiteral("lastPosX");
const QString keyLastPosY = QStringLiteral("lastPosY");
const QString keyLastWidth = QStringLiteral("lastWidth");
const QString keyLastHeight = QStringLiteral("lastHeight");
const QString keyLastDisplayID = QStringLiteral("lastDisplayID");

// Flags are stored as "1" and "0"; the readers in the constructor treat any other text as the
// default.
QString flagText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

bool rowIs(const std::optional<QString>& text, const char* expected)
{
    // A missing row never matches, so every caller falls back to its default.
    return text && *text == QLatin1String(expected);
}

std::optional<double> numberRow(const std::optional<QString>& text)
{
    return text ? NumberText::read(*text) : std::nullopt;
}

} // namespace

AppSettings::AppSettings(std::shared_ptr<NoteStore> store, LoginItemService& loginItems, QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_loginItems(loginItems)
{
    m_isApplyingLaunchAtLogin = false;

    // Anything but "left", including a missing row, means right; likewise anything but "click"
    // means hover.
    m_edge = rowIs(row(keyEdge), "left") ? EdgeSide::left : EdgeSide::right;
    m_fanMode = rowIs(row(keyFanMode), "click") ? FanMode::click : FanMode::hover;
    m_keepOpen = rowIs(row(keyKeepOpen), "1");
    m_overFullscreen = rowIs(row(keyOverFullscreen), "1");
    // A stored "13" lies 1 from both 12 and 14 and snaps to 12; unreadable or missing text uses
    // 14.
    m_textSize = snappedTextSize(numberRow(row(keyTextSize)).value_or(defaultTextSize));

    const std::optional<QString> font = row(keyFont);
    // An empty font row counts as missing.
    m_fontName = font && !font->isEmpty() ? *font : defaultFontName();

    // The login item is reapplied before its status is read, so launchAtLogin starts as the item's
    // real state rather than the row's text.
    if (rowIs(row(keyLaunchAtLogin), "1")) {
        LaunchAtLogin::reapplyAtStartUp(m_loginItems);
    }
    m_launchAtLogin = loginItemEnabled();

    // These two default to shown: only an explicit "0" hides them.
    m_showMenuBarTitle = !rowIs(row(keyShowMenuBarTitle), "0");
    m_showSavedLabel = !rowIs(row(keyShowSavedLabel), "0");

    const std::optional<QString> color = row(keyDefaultColor);
    // An unrecognised colour name falls back to cycle, as a missing row does.
    m_defaultColor
        = color ? DefaultNoteColors::fromRawValue(*color).value_or(DefaultNoteColor::cycle) : DefaultNoteColor::cycle;

    const std::optional<double> width = numberRow(row(keyFanCardWidth));
    // A stored "300" becomes 280 and "190.5" becomes 191; the corrected value is not written back
    // here.
    m_fanCardWidth = width ? correctedFanCardWidth(*width) : defaultFanCardWidth;
}

AppSettings::~AppSettings() = default;

// The setters store the value, write its row (also when unchanged) and notify
// only when the value differs. Launch at login notifies before it applies the
// value, so that the real state reported afterwards is the last notification.

template <typename T>
void AppSettings::assign(T& field, const T& value, const QString& key, const QString& text, Notified notified)
{
    // Compared before storing, so the row is written every time while the signal fires only on a
    // change.
    const bool changed = field != value;
    field = value;
    writeRow(key, text);
    if (!changed) {
        return;
    }
    // During resetToDefaults() the notification is queued instead, in setter order.
    if (m_heldNotifications) {
        m_heldNotifications->push_back(notified);
    } else {
        notify(notified);
    }
}

void AppSettings::notify(Notified notified)
{
    switch (notified) {
    case Notified::edge:
        Q_EMIT edgeChanged(m_edge);
        break;
    case Notified::fanMode:
        Q_EMIT fanModeChanged(m_fanMode);
        break;
    case Notified::keepOpen:
        Q_EMIT keepOpenChanged(m_keepOpen);
        break;
    case Notified::overFullscreen:
        Q_EMIT overFullscreenChanged(m_overFullscreen);
        break;
    case Notified::textSize:
        Q_EMIT textSizeChanged(m_textSize);
        break;
    case Notified::fontName:
        Q_EMIT fontNameChanged(m_fontName);
        break;
    case Notified::showMenuBarTitle:
        Q_EMIT showMenuBarTitleChanged(m_showMenuBarTitle);
        break;
    case Notified::showSavedLabel:
        Q_EMIT showSavedLabelChanged(m_showSavedLabel);
        break;
    case Notified::defaultColor:
        Q_EMIT defaultColorChanged(m_defaultColor);
        break;
    case Notified::fanCardWidth:
        Q_EMIT fanCardWidthChanged(m_fanCardWidth);
        break;
    }
}

void AppSettings::setEdge(EdgeSide edge)
{
    assign(m_edge, edge, keyEdge, EdgeSides::rawValue(edge), Notified::edge);
}

void AppSettings::setFanMode(FanMode mode)
{
    assign(m_fanMode, mode, keyFanMode, FanModes::rawValue(mode), Notified::fanMode);
}

void AppSettings::setKeepOpen(bool keepOpen)
{
    assign(m_keepOpen, keepOpen, keyKeepOpen, flagText(keepOpen), Notified::keepOpen);
}

void AppSettings::setOverFullscreen(bool overFullscreen)
{
    assign(m_overFullscreen, overFullscreen, keyOverFullscreen, flagText(overFullscreen), Notified::overFullscreen);
}

void AppSettings::setTextSize(double points)
{
    assign(m_textSize, points, keyTextSize, NumberText::preferenceText(points), Notified::textSize);
}

void AppSettings::setFontName(const QString& name)
{
    assign(m_fontName, name, keyFont, name, Notified::fontName);
}

void AppSettings::setLaunchAtLogin(bool enabled)
{
    // The signal fires before the item is applied; a change the desktop refuses then shows up as a
    // second notification.
    const bool changed = m_launchAtLogin != enabled;
    m_launchAtLogin = enabled;
    if (changed) {
        Q_EMIT launchAtLoginChanged(enabled);
    }
    // Inside the copy-back call below only the property changes; the row and the login item stay
    // as the user asked.
    if (m_isApplyingLaunchAtLogin) {
        return;
    }
    writeRow(keyLaunchAtLogin, flagText(enabled));
    LaunchAtLogin::apply(enabled, m_loginItems);
    // The property shows what the desktop did; the row keeps what was asked for.
    const bool real = loginItemEnabled();
    if (real != m_launchAtLogin) {
        // Asking for true while the desktop leaves the item awaiting approval reads false here, so
        // observers get true then false and the row keeps "1". The scope guard clears the flag
        // even if a slot throws.
        m_isApplyingLaunchAtLogin = true;
        const auto clear = qScopeGuard([this] { m_isApplyingLaunchAtLogin = false; });
        setLaunchAtLogin(real);
    }
}

void AppSettings::setShowMenuBarTitle(bool show)
{
    assign(m_showMenuBarTitle, show, keyShowMenuBarTitle, flagText(show), Notified::showMenuBarTitle);
}

void AppSettings::setShowSavedLabel(bool show)
{
    assign(m_showSavedLabel, show, keyShowSavedLabel, flagText(show), Notified::showSavedLabel);
}

void AppSettings::setDefaultColor(DefaultNoteColor color)
{
    assign(m_defaultColor, color, keyDefaultColor, DefaultNoteColors::rawValue(color), Notified::defaultColor);
}

void AppSettings::setFanCardWidth(double points)
{
    const double corrected = correctedFanCardWidth(points);
    // Not-a-number differs from everything, so it is corrected too.
    if (corrected == points) {
        assign(m_fanCardWidth, points, keyFanCardWidth, NumberText::preferenceText(points), Notified::fanCardWidth);
        return;
    }
    // Observers see the assigned value, then the corrected one; only the
    // corrected value is ever written.
    const bool changed = m_fanCardWidth != points;
    // Passing 300 stores and notifies 300, then the recursive call corrects it to 280, writes
    // "280" and notifies again.
    m_fanCardWidth = points;
    if (changed) {
        Q_EMIT fanCardWidthChanged(points);
    }
    setFanCardWidth(corrected);
}

void AppSettings::resetToDefaults()
{
    // A local queue; the guard resets the pointer on leaving the block, so nothing is held by the
    // time launch at login runs.
    std::vector<Notified> notifications;
    {
        m_heldNotifications = &notifications;
        const auto release = qScopeGuard([this] { m_heldNotifications = nullptr; });
        setEdge(EdgeSide::right);
        setFanMode(FanMode::hover);
        setKeepOpen(false);
        setOverFullscreen(false);
        // The same snapped value that a missing row gives at creation.
        setTextSize(snappedTextSize(defaultTextSize));
        setFontName(defaultFontName());
        setShowMenuBarTitle(true);
        setShowSavedLabel(true);
        setDefaultColor(DefaultNoteColor::cycle);
        setFanCardWidth(defaultFanCardWidth);
    }
    // Launch at login keeps its own two notifications (the value, then the
    // real state); the others follow once all is reset.
    setLaunchAtLogin(false);
    // Queued notifications are emitted in setter order, each carrying the value now stored.
    for (const Notified notified : notifications) {
        notify(notified);
    }
}

NoteColor AppSettings::lastUsedColor() const
{
    const std::optional<QString> text = row(keyLastColor);
    // Unknown colour text falls back to yellow, just as a missing row does.
    return text ? NoteColors::fromRawValue(*text).value_or(NoteColor::yellow) : NoteColor::yellow;
}

std::optional<Rect> AppSettings::lastUsedFrame() const
{
    // Read in order; a later row is not read once one is missing. A number
    // that is not finite counts as missing: no frame is ever made of one.
    double values[4] = {};
    const QString* const keys[4] = { &keyLastPosX, &keyLastPosY, &keyLastWidth, &keyLastHeight };
    for (int i = 0; i < 4; ++i) {
        const std::optional<double> value = numberRow(row(*keys[i]));
        if (!value || !std::isfinite(*value)) {
            return std::nullopt;
        }
        values[i] = *value;
    }
    return Rect { values[0], values[1], values[2], values[3] };
}

std::optional<QString> AppSettings::lastUsedDisplayID() const
{
    std::optional<QString> text = row(keyLastDisplayID);
    // An empty row stands for no display, so remembering an empty id reads back as none.
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    return text;
}

void AppSettings::rememberLastUsed(NoteColor color, const Rect& frame, const QString& displayID)
{
    writeRow(keyLastColor, NoteColors::rawValue(color));
    writeRow(keyLastPosX, NumberText::lastUsedText(frame.x));
    writeRow(keyLastPosY, NumberText::lastUsedText(frame.y));
    // A frame of width -300 is stored as "300.0"; lastUsedText adds ".0" to whole numbers.
    writeRow(keyLastWidth, NumberText::lastUsedText(std::fabs(frame.width)));
    writeRow(keyLastHeight, NumberText::lastUsedText(std::fabs(frame.height)));
    writeRow(keyLastDisplayID, displayID);
}

double AppSettings::snappedTextSize(double points)
{
    // Starts from the first choice, 10; a not-a-number or infinite size is equally far from every
    // choice and stays 10, while 1e9 goes to 24.
    double best = textSizeChoices.front();
    double bestDistance = std::fabs(best - points);
    for (std::size_t i = 1; i < textSizeChoices.size(); ++i) {
        const double distance = std::fabs(textSizeChoices[i] - points);
        // Strictly nearer only, so ties keep the earlier choice; a distance
        // of not-a-number is never nearer.
        if (distance < bestDistance) {
            best = textSizeChoices[i];
            bestDistance = distance;
        }
    }
    return best;
}

double AppSettings::correctedFanCardWidth(double points)
{
    // 179.5 rounds to 180 and stays; 280.5 rounds to 281 and is clamped to 280; negative infinity
    // gives 180 and positive infinity 280.
    const double rounded = std::round(points); // halves away from zero
    // Not-a-number fails every comparison, so it needs its own test to land on the minimum.
    if (std::isnan(rounded) || rounded < minimumFanCardWidth) {
        return minimumFanCardWidth;
    }
    if (rounded > maximumFanCardWidth) {
        return maximumFanCardWidth;
    }
    return rounded;
}

std::optional<QString> AppSettings::row(const QString& key) const
{
    return m_store->setting(key);
}

void AppSettings::writeRow(const QString& key, const QString& value)
{
    m_store->setSetting(key, value);
}

bool AppSettings::loginItemEnabled() const
{
    // Only a fully enabled item counts; one awaiting approval reads as off.
    return m_loginItems.status() == LoginItemService::Status::enabled;
}

} // namespace pindory
