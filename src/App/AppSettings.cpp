/*
 * Keeps the app's preferences in memory, backed by string rows in a shared NoteStore, and reports
 * changes through signals. The constructor reads the preference rows once. Missing or unreadable
 * text falls back to a default, and numbers are snapped or clamped into range. After that, each
 * setter writes its row back. Launch at login also depends on outside state: after every apply,
 * the login item service is asked for its real status. The last-used color, frame and display are
 * not cached; they are read from and written to the store on each call.
 */
#include "AppSettings.h"

#include "LaunchAtLogin.h"
#include "NoteStore.h"
#include "NumberText.h"

#include <QScopeGuard>

#include <cmath>

namespace pindory {

namespace {

// Row keys in the store. Renaming one leaves values saved under the old key unread.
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

// Flags are stored as "1" or "0", which are the texts rowIs tests for on loading.
QString flagText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// False for a missing row, so each caller picks its default by the value it tests. The edge tests
// "left", so any other text, or no row, means right.
bool rowIs(const std::optional<QString>& text, const char* expected)
{
    return text && *text == QLatin1String(expected);
}

// A missing row gives nullopt without calling NumberText::read.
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

    m_edge = rowIs(row(keyEdge), "left") ? EdgeSide::left : EdgeSide::right;
    m_fanMode = rowIs(row(keyFanMode), "click") ? FanMode::click : FanMode::hover;
    m_keepOpen = rowIs(row(keyKeepOpen), "1");
    m_overFullscreen = rowIs(row(keyOverFullscreen), "1");
    // The stored size is snapped on load, so a stored value between two choices loads as the
    // nearer one in textSizeChoices.
    m_textSize = snappedTextSize(numberRow(row(keyTextSize)).value_or(defaultTextSize));

    const std::optional<QString> font = row(keyFont);
    // An empty stored font is treated like a missing one.
    m_fontName = font && !font->isEmpty() ? *font : defaultFontName();

    // Only a stored "1" applies anything at start. A "0" or missing row leaves the login item as
    // the desktop has it, and m_launchAtLogin then reports that state.
    if (rowIs(row(keyLaunchAtLogin), "1")) {
        LaunchAtLogin::apply(true, m_loginItems);
    }
    // The member takes the service's real status, not the row, so the two can differ.
    m_launchAtLogin = loginItemEnabled();

    // These two default to shown; only an explicit "0" turns them off.
    m_showMenuBarTitle = !rowIs(row(keyShowMenuBarTitle), "0");
    m_showSavedLabel = !rowIs(row(keyShowSavedLabel), "0");

    const std::optional<QString> color = row(keyDefaultColor);
    // An unrecognized raw value also falls back to cycle.
    m_defaultColor = color ? DefaultNoteColors::fromRawValue(*color).value_or(DefaultNoteColor::cycle)
                           : DefaultNoteColor::cycle;

    const std::optional<double> width = numberRow(row(keyFanCardWidth));
    // A stored width is corrected on load, e.g. 250.6 rounds to 251 and is then clamped into the
    // allowed range.
    m_fanCardWidth = width ? correctedFanCardWidth(*width) : defaultFanCardWidth;
}

AppSettings::~AppSettings() = default;

// The setters store the value, write its row (also when unchanged) and notify
// only when the value differs. Launch at login notifies before it applies the
// value, so that the real state reported afterwards is the last notification.

void AppSettings::setEdge(EdgeSide edge)
{
    const bool changed = m_edge != edge;
    m_edge = edge;
    writeRow(keyEdge, EdgeSides::rawValue(edge));
    if (changed) {
        Q_EMIT edgeChanged(edge);
    }
}

void AppSettings::setFanMode(FanMode mode)
{
    const bool changed = m_fanMode != mode;
    m_fanMode = mode;
    writeRow(keyFanMode, FanModes::rawValue(mode));
    if (changed) {
        Q_EMIT fanModeChanged(mode);
    }
}

void AppSettings::setKeepOpen(bool keepOpen)
{
    const bool changed = m_keepOpen != keepOpen;
    m_keepOpen = keepOpen;
    writeRow(keyKeepOpen, flagText(keepOpen));
    if (changed) {
        Q_EMIT keepOpenChanged(keepOpen);
    }
}

void AppSettings::setOverFullscreen(bool overFullscreen)
{
    const bool changed = m_overFullscreen != overFullscreen;
    m_overFullscreen = overFullscreen;
    writeRow(keyOverFullscreen, flagText(overFullscreen));
    if (changed) {
        Q_EMIT overFullscreenChanged(overFullscreen);
    }
}

void AppSettings::setTextSize(double points)
{
    // The value is stored exactly as given, without snapping; resetToDefaults snaps its default
    // itself before passing it.
    const bool changed = m_textSize != points;
    m_textSize = points;
    writeRow(keyTextSize, NumberText::preferenceText(points));
    if (changed) {
        Q_EMIT textSizeChanged(points);
    }
}

void AppSettings::setFontName(const QString& name)
{
    const bool changed = m_fontName != name;
    m_fontName = name;
    // An empty name is written too; on the next load an empty row becomes defaultFontName().
    writeRow(keyFont, name);
    if (changed) {
        Q_EMIT fontNameChanged(name);
    }
}

void AppSettings::setLaunchAtLogin(bool enabled)
{
    const bool changed = m_launchAtLogin != enabled;
    m_launchAtLogin = enabled;
    if (changed) {
        Q_EMIT launchAtLoginChanged(enabled);
    }
    // During the corrective re-entry, only the property and its signal change; the row and the
    // login service are left alone.
    if (m_isApplyingLaunchAtLogin) {
        return;
    }
    writeRow(keyLaunchAtLogin, flagText(enabled));
    LaunchAtLogin::apply(enabled, m_loginItems);
    // The property shows what the desktop did; the row keeps what was asked for.
    const bool real = loginItemEnabled();
    // Example: asking for true while the service does not report enabled emits true, then
    // re-enters with false and emits false.
    if (real != m_launchAtLogin) {
        m_isApplyingLaunchAtLogin = true;
        // The guard clears the flag when this block exits, so later calls write and apply again.
        const auto clear = qScopeGuard([this] { m_isApplyingLaunchAtLogin = false; });
        setLaunchAtLogin(real);
    }
}

void AppSettings::setShowMenuBarTitle(bool show)
{
    const bool changed = m_showMenuBarTitle != show;
    m_showMenuBarTitle = show;
    writeRow(keyShowMenuBarTitle, flagText(show));
    if (changed) {
        Q_EMIT showMenuBarTitleChanged(show);
    }
}

void AppSettings::setShowSavedLabel(bool show)
{
    const bool changed = m_showSavedLabel != show;
    m_showSavedLabel = show;
    writeRow(keyShowSavedLabel, flagText(show));
    if (changed) {
        Q_EMIT showSavedLabelChanged(show);
    }
}

void AppSettings::setDefaultColor(DefaultNoteColor color)
{
    const bool changed = m_defaultColor != color;
    m_defaultColor = color;
    writeRow(keyDefaultColor, DefaultNoteColors::rawValue(color));
    if (changed) {
        Q_EMIT defaultColorChanged(color);
    }
}

void AppSettings::setFanCardWidth(double points)
{
    const bool changed = m_fanCardWidth != points;
    m_fanCardWidth = points;
    const double corrected = correctedFanCardWidth(points);
    // Not-a-number differs from everything, so it is corrected too.
    if (corrected != points) {
        // Observers see the assigned value, then the corrected one; only the
        // corrected value is ever written.
        if (changed) {
            Q_EMIT fanCardWidthChanged(points);
        }
        // The recursion is one level deep. The corrected value is already rounded and in range, so
        // correcting it again returns it unchanged. Example: 250.6 emits 250.6, then re-enters
        // with 251, which writes 251 and emits again.
        setFanCardWidth(corrected);
        return;
    }
    writeRow(keyFanCardWidth, NumberText::preferenceText(points));
    if (changed) {
        Q_EMIT fanCardWidthChanged(points);
    }
}

void AppSettings::resetToDefaults()
{
    // Goes through the setters, so every preference row is written and only changed values notify.
    // The last-used rows are not touched.
    setEdge(EdgeSide::right);
    setFanMode(FanMode::hover);
    setKeepOpen(false);
    setOverFullscreen(false);
    setTextSize(snappedTextSize(defaultTextSize));
    setFontName(defaultFontName());
    setLaunchAtLogin(false);
    setShowMenuBarTitle(true);
    setShowSavedLabel(true);
    setDefaultColor(DefaultNoteColor::cycle);
    setFanCardWidth(defaultFanCardWidth);
}

NoteColor AppSettings::lastUsedColor() const
{
    const std::optional<QString> text = row(keyLastColor);
    // A missing or unrecognized color gives yellow.
    return text ? NoteColors::fromRawValue(*text).value_or(NoteColor::yellow) : NoteColor::yellow;
}

std::optional<Rect> AppSettings::lastUsedFrame() const
{
    // Read in order; a later row is not read once one is missing.
    const std::optional<double> x = numberRow(row(keyLastPosX));
    if (!x) {
        return std::nullopt;
    }
    const std::optional<double> y = numberRow(row(keyLastPosY));
    if (!y) {
        return std::nullopt;
    }
    const std::optional<double> width = numberRow(row(keyLastWidth));
    if (!width) {
        return std::nullopt;
    }
    const std::optional<double> height = numberRow(row(keyLastHeight));
    if (!height) {
        return std::nullopt;
    }
    // A frame is returned only when all four rows exist and read as numbers.
    return Rect{*x, *y, *width, *height};
}

std::optional<QString> AppSettings::lastUsedDisplayID() const
{
    std::optional<QString> text = row(keyLastDisplayID);
    // An empty ID counts as absent, so remembering an empty displayID makes this report nothing.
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
    // Width and height are stored as magnitudes, so a width of -300 is saved as 300; x and y keep
    // their sign.
    writeRow(keyLastWidth, NumberText::lastUsedText(std::fabs(frame.width)));
    writeRow(keyLastHeight, NumberText::lastUsedText(std::fabs(frame.height)));
    writeRow(keyLastDisplayID, displayID);
}

double AppSettings::snappedTextSize(double points)
{
    // Requires textSizeChoices to be non-empty, since front() is read unguarded. If two choices
    // were 12 and 14, a request of 13 ties and keeps 12.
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
    // Example: 2.5 becomes 3, and -2.5 becomes -3, which then falls below the minimum.
    const double rounded = std::round(points); // halves away from zero
    // A NaN stays NaN after rounding and fails every comparison, hence the explicit check.
    // Negative infinity lands below the minimum and positive infinity above the maximum.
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
    // No caching: each read asks the store.
    return m_store->setting(key);
}

void AppSettings::writeRow(const QString& key, const QString& value)
{
    m_store->setSetting(key, value);
}

bool AppSettings::loginItemEnabled() const
{
    // Any status other than enabled counts as off.
    return m_loginItems.status() == LoginItemService::Status::enabled;
}

} // namespace pindory
