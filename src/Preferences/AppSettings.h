#pragma once

#include "LoginItemService.h"
#include "NoteColor.h"
#include "Rect.h"
#include "SettingsEnums.h"

#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace pindory {

class NoteStore;

// The observable preferences object. Every preference is one text row of the
// store's settings table: all rows are read once at creation (nothing is
// written then), and every assignment writes its row at once, even when the
// value is unchanged. Each NOTIFY signal fires only when the value really
// changes. The remembered last-used colour, frame and display are not
// properties: they are read from and written to their rows on every call.
class AppSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(pindory::EdgeSide edge READ edge WRITE setEdge NOTIFY edgeChanged)
    Q_PROPERTY(pindory::FanMode fanMode READ fanMode WRITE setFanMode NOTIFY fanModeChanged)
    Q_PROPERTY(bool keepOpen READ keepOpen WRITE setKeepOpen NOTIFY keepOpenChanged)
    Q_PROPERTY(bool overFullscreen READ overFullscreen WRITE setOverFullscreen NOTIFY overFullscreenChanged)
    Q_PROPERTY(double textSize READ textSize WRITE setTextSize NOTIFY textSizeChanged)
    Q_PROPERTY(QString fontName READ fontName WRITE setFontName NOTIFY fontNameChanged)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(bool showMenuBarTitle READ showMenuBarTitle WRITE setShowMenuBarTitle NOTIFY showMenuBarTitleChanged)
    Q_PROPERTY(bool showSavedLabel READ showSavedLabel WRITE setShowSavedLabel NOTIFY showSavedLabelChanged)
    Q_PROPERTY(
        pindory::DefaultNoteColor defaultColor READ defaultColor WRITE setDefaultColor NOTIFY defaultColorChanged)
    Q_PROPERTY(double fanCardWidth READ fanCardWidth WRITE setFanCardWidth NOTIFY fanCardWidthChanged)

public:
    // The text sizes offered, in points.
    static constexpr std::array<double, 5> textSizeChoices = { 10, 12, 14, 18, 24 };

    static constexpr double defaultTextSize = 14;
    static constexpr double defaultFanCardWidth = 200;
    static constexpr double minimumFanCardWidth = 180;
    static constexpr double maximumFanCardWidth = 280;
    static QString defaultFontName() { return QStringLiteral("system-rounded"); }

    // Reads every preference row. When the launch-at-login row is "1" the login
    // item is turned on first; launchAtLogin is then the real state of the login
    // item. loginItems must outlive this object.
    explicit AppSettings(std::shared_ptr<NoteStore> store, LoginItemService& loginItems, QObject* parent = nullptr);
    ~AppSettings() override;

    EdgeSide edge() const { return m_edge; }
    FanMode fanMode() const { return m_fanMode; }
    bool keepOpen() const { return m_keepOpen; }
    bool overFullscreen() const { return m_overFullscreen; }
    double textSize() const { return m_textSize; }
    QString fontName() const { return m_fontName; }
    bool launchAtLogin() const { return m_launchAtLogin; }
    bool showMenuBarTitle() const { return m_showMenuBarTitle; }
    bool showSavedLabel() const { return m_showSavedLabel; }
    DefaultNoteColor defaultColor() const { return m_defaultColor; }
    double fanCardWidth() const { return m_fanCardWidth; }

    void setEdge(EdgeSide edge);
    void setFanMode(FanMode mode);
    void setKeepOpen(bool keepOpen);
    void setOverFullscreen(bool overFullscreen);
    // Written as given; only the value read at creation is snapped to textSizeChoices.
    void setTextSize(double points);
    void setFontName(const QString& name);
    // Writes the row, applies it to the login item, then shows the login item's
    // real state (the row keeps what was asked for).
    void setLaunchAtLogin(bool enabled);
    void setShowMenuBarTitle(bool show);
    void setShowSavedLabel(bool show);
    void setDefaultColor(DefaultNoteColor color);
    // Rounded and kept within 180...280; only the corrected value is written.
    void setFanCardWidth(double points);

    // True only while the login item's real state is copied back into launchAtLogin.
    bool isApplyingLaunchAtLogin() const { return m_isApplyingLaunchAtLogin; }

    // Assigns all eleven defaults through their normal setters (so every row is
    // written and the login item is turned off); the last-used rows stay. The
    // other values are notified only once every one of them is reset.
    void resetToDefaults();

    // The "lastColor" row; yellow when missing or not a colour name.
    NoteColor lastUsedColor() const;
    // The four frame rows as stored; none at the first row that is missing, not
    // a number or not finite.
    std::optional<Rect> lastUsedFrame() const;
    // The "lastDisplayID" row; none when missing or empty.
    std::optional<QString> lastUsedDisplayID() const;
    // Writes the six last-used rows (width and height as magnitudes); the
    // store writes them with the rest of this turn's changes.
    void rememberLastUsed(NoteColor color, const Rect& frame, const QString& displayID);

    // The snapping of a text size read at creation: the nearest choice, ties and
    // non-numbers going to the earlier one.
    static double snappedTextSize(double points);
    // Round half away from zero, then keep within 180...280 (not a number gives 180).
    static double correctedFanCardWidth(double points);

Q_SIGNALS:
    void edgeChanged(pindory::EdgeSide edge);
    void fanModeChanged(pindory::FanMode mode);
    void keepOpenChanged(bool keepOpen);
    void overFullscreenChanged(bool overFullscreen);
    void textSizeChanged(double points);
    void fontNameChanged(const QString& name);
    void launchAtLoginChanged(bool enabled);
    void showMenuBarTitleChanged(bool show);
    void showSavedLabelChanged(bool show);
    void defaultColorChanged(pindory::DefaultNoteColor color);
    void fanCardWidthChanged(double points);

private:
    // The preferences that assign() stores, each with its NOTIFY signal.
    enum class Notified {
        edge,
        fanMode,
        keepOpen,
        overFullscreen,
        textSize,
        fontName,
        showMenuBarTitle,
        showSavedLabel,
        defaultColor,
        fanCardWidth,
    };

    // Stores, writes the row and notifies when the value changed.
    template <typename T>
    void assign(T& field, const T& value, const QString& key, const QString& text, Notified notified);
    // Emits the preference's NOTIFY signal with its value.
    void notify(Notified notified);
    std::optional<QString> row(const QString& key) const;
    void writeRow(const QString& key, const QString& value);
    bool loginItemEnabled() const;

    // While set, assign() queues its notifications here instead of emitting them.
    std::vector<Notified>* m_heldNotifications = nullptr;
    std::shared_ptr<NoteStore> m_store;
    LoginItemService& m_loginItems;
    EdgeSide m_edge = EdgeSide::right;
    FanMode m_fanMode = FanMode::hover;
    bool m_keepOpen = false;
    bool m_overFullscreen = false;
    double m_textSize = defaultTextSize;
    QString m_fontName;
    bool m_launchAtLogin = false;
    bool m_showMenuBarTitle = true;
    bool m_showSavedLabel = true;
    DefaultNoteColor m_defaultColor = DefaultNoteColor::cycle;
    double m_fanCardWidth = defaultFanCardWidth;
    bool m_isApplyingLaunchAtLogin = false;
};

} // namespace pindory
