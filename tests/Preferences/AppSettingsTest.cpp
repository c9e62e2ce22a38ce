/*
 * Tests AppSettings, which keeps eleven preferences and six last-used values as text rows in a
 * NoteStore's setting table. It also mirrors the launchAtLogin preference onto a login item
 * service. Each test gets a fresh in-memory store and a FakeLoginItemService from the fixture and
 * creates AppSettings over them. row and setRow read and write the table directly, so a test sees
 * exactly what was written. The cases cover how stored text is read, when a change signal fires
 * and when a row is written, how fanCardWidth is corrected, the login item's real state, resets,
 * and the last-used values.
 */
#include "AppSettings.h"
#include "FakeLoginItemService.h"
#include "FakeSecretStore.h"
#include "ManualClock.h"
#include "NoteStore.h"

#include <QMetaProperty>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace pindory;
using pindory::test::FakeLoginItemService;
using Status = LoginItemService::Status;

namespace {

// Row names of the eleven preferences, in the order the reset test's defaults table follows; only
// font differs from its property name, fontName.
const char* const preferenceKeys[] = { "edge", "fanMode", "keepOpen", "overFullscreen", "textSize", "font",
    "launchAtLogin", "showMenuBarTitle", "showSavedLabel", "defaultColor", "fanCardWidth" };
// The rows rememberLastUsed writes; resetToDefaults must leave them as they are.
const char* const lastUsedKeys[] = { "lastColor", "lastPosX", "lastPosY", "lastWidth", "lastHeight", "lastDisplayID" };

// Every preference but launchAtLogin, whose default is the login item's state.
void expectDefaultValues(const AppSettings& settings)
{
    EXPECT_EQ(settings.edge(), EdgeSide::right);
    EXPECT_EQ(settings.fanMode(), FanMode::hover);
    EXPECT_FALSE(settings.keepOpen());
    EXPECT_FALSE(settings.overFullscreen());
    EXPECT_EQ(settings.textSize(), 14);
    EXPECT_EQ(settings.fontName(), QLatin1String("system-rounded"));
    EXPECT_TRUE(settings.showMenuBarTitle());
    EXPECT_TRUE(settings.showSavedLabel());
    EXPECT_EQ(settings.defaultColor(), DefaultNoteColor::cycle);
    EXPECT_EQ(settings.fanCardWidth(), 200);
}

// Members are rebuilt for every test, so rows written by one test never reach another.
class AppSettingsTest : public ::testing::Test {
protected:
    // nullopt means the key has no row at all, which differs from a row holding empty text.
    std::optional<QString> row(const char* key) const { return store->setting(QLatin1String(key)); }
    void setRow(const char* key, const QString& text) { store->setSetting(QLatin1String(key), text); }
    // Tests create a new AppSettings after setRow whenever they need stored text read at creation.
    std::unique_ptr<AppSettings> makeSettings() { return std::make_unique<AppSettings>(store, loginItems); }

    // Finds the property by name and returns its notify signal, so a spy can watch a property
    // given as text; an unknown name yields an invalid method, which spy.isValid() then reports.
    static QMetaMethod notifySignal(const char* property)
    {
        const QMetaObject& meta = AppSettings::staticMetaObject;
        return meta.property(meta.indexOfProperty(property)).notifySignal();
    }

    FakeSecretStore secrets;
    ManualClock clock;
    // Declared after secrets and clock, which it is built from, so it is created after them and
    // destroyed before them.
    std::shared_ptr<NoteStore> store = std::make_shared<NoteStore>(NoteStore::inMemory, secrets, clock);
    FakeLoginItemService loginItems;
};

TEST_F(AppSettingsTest, AnEmptyTableGivesTheDefaultsAndWritesNothing)
{
    // The service already reports the item on while no row exists, so the property must show that
    // state without asking for any change.
    loginItems.currentStatus = Status::enabled;
    const auto settings = makeSettings();
    expectDefaultValues(*settings);
    // The real state of the login item, which nothing asked to change.
    EXPECT_TRUE(settings->launchAtLogin());
    EXPECT_EQ(loginItems.changeCalls(), QStringList());
    EXPECT_FALSE(settings->isApplyingLaunchAtLogin());
    // Creation writes no default rows into the table.
    for (const char* key : preferenceKeys) {
        EXPECT_FALSE(row(key).has_value()) << key;
    }
}

TEST_F(AppSettingsTest, EachRowIsReadByItsOwnRule)
{
    // property is the Qt property read back, fontName for the font row; expected is a QVariant, so
    // one table covers enums, booleans, numbers and strings.
    struct Case {
        const char* key;
        QString text;
        const char* property;
        QVariant expected;
    };
    // In the rows below, edge, fanMode and defaultColor accept only their exact lower-case names
    // and otherwise read as the default. keepOpen and overFullscreen are true only for exactly
    // "1". The two show flags are false only for exactly "0". An empty font reads as
    // system-rounded, while any other name is kept as written.
    const auto s = [](const char* text) { return QString::fromUtf8(text); };
    // textSize reads as one of 10, 14, 18 or 24. 16 lies midway between 14 and 18 and reads as 14,
    // 21 reads as 18, 11 as 10, 100 as 24, and -5, inf and nan as 10. Text with spaces, or not a
    // number, gives 14, while hexadecimal floats are parsed (0x1.2p4 is 18). fanCardWidth is
    // rounded and kept within 180 to 280. 250.5 becomes 251, 179.5 becomes 180, 280.5 becomes 280,
    // nan and -inf become 180, inf becomes 280, and unreadable text gives the default 200.
    const Case cases[] = {
        { "edge", s("left"), "edge", QVariant::fromValue(EdgeSide::left) },
        { "edge", s("right"), "edge", QVariant::fromValue(EdgeSide::right) },
        { "edge", s("Left"), "edge", QVariant::fromValue(EdgeSide::right) },
        { "edge", s(""), "edge", QVariant::fromValue(EdgeSide::right) },
        { "fanMode", s("click"), "fanMode", QVariant::fromValue(FanMode::click) },
        { "fanMode", s("Click"), "fanMode", QVariant::fromValue(FanMode::hover) },
        { "keepOpen", s("1"), "keepOpen", true },
        { "keepOpen", s("true"), "keepOpen", false },
        { "keepOpen", s(" 1"), "keepOpen", false },
        { "overFullscreen", s("1"), "overFullscreen", true },
        { "overFullscreen", s("yes"), "overFullscreen", false },
        { "textSize", s("18"), "textSize", 18.0 },
        { "textSize", s("16"), "textSize", 14.0 },
        { "textSize", s("21"), "textSize", 18.0 },
        { "textSize", s("11"), "textSize", 10.0 },
        { "textSize", s("13.5"), "textSize", 14.0 },
        { "textSize", s("word"), "textSize", 14.0 },
        { "textSize", s(" 18"), "textSize", 14.0 },
        { "textSize", s("18 "), "textSize", 14.0 },
        { "textSize", s(""), "textSize", 14.0 },
        { "textSize", s("0x1p4"), "textSize", 14.0 },
        { "textSize", s("0x1.2p4"), "textSize", 18.0 },
        { "textSize", s("100"), "textSize", 24.0 },
        { "textSize", s("-5"), "textSize", 10.0 },
        { "textSize", s("inf"), "textSize", 10.0 },
        { "textSize", s("nan"), "textSize", 10.0 },
        { "font", s("system-serif"), "fontName", s("system-serif") },
        { "font", s("Noto Sans"), "fontName", s("Noto Sans") },
        { "font", s(""), "fontName", s("system-rounded") },
        { "showMenuBarTitle", s("0"), "showMenuBarTitle", false },
        { "showMenuBarTitle", s("false"), "showMenuBarTitle", true },
        { "showSavedLabel", s("0"), "showSavedLabel", false },
        { "showSavedLabel", s("false"), "showSavedLabel", true },
        { "defaultColor", s("purple"), "defaultColor", QVariant::fromValue(DefaultNoteColor::purple) },
        { "defaultColor", s("cycle"), "defaultColor", QVariant::fromValue(DefaultNoteColor::cycle) },
        { "defaultColor", s("Purple"), "defaultColor", QVariant::fromValue(DefaultNoteColor::cycle) },
        { "defaultColor", s("gray"), "defaultColor", QVariant::fromValue(DefaultNoteColor::cycle) },
        { "fanCardWidth", s("150"), "fanCardWidth", 180.0 },
        { "fanCardWidth", s("250.5"), "fanCardWidth", 251.0 },
        { "fanCardWidth", s("300"), "fanCardWidth", 280.0 },
        { "fanCardWidth", s("word"), "fanCardWidth", 200.0 },
        { "fanCardWidth", s("179.5"), "fanCardWidth", 180.0 },
        { "fanCardWidth", s("280.5"), "fanCardWidth", 280.0 },
        { "fanCardWidth", s("213.4"), "fanCardWidth", 213.0 },
        { "fanCardWidth", s(" 250"), "fanCardWidth", 200.0 },
        { "fanCardWidth", s("0x1p8"), "fanCardWidth", 256.0 },
        { "fanCardWidth", s("nan"), "fanCardWidth", 180.0 },
        { "fanCardWidth", s("inf"), "fanCardWidth", 280.0 },
        { "fanCardWidth", s("-inf"), "fanCardWidth", 180.0 },
    };
    // Each case writes its row and creates new settings, so its text is read as at creation.
    for (const Case& c : cases) {
        setRow(c.key, c.text);
        const auto settings = makeSettings();
        EXPECT_EQ(settings->property(c.property), c.expected) << c.key << " = \"" << c.text.toStdString() << "\"";
        // Reading writes nothing back, not even a corrected value.
        EXPECT_EQ(row(c.key), c.text) << c.key;
    }
}

TEST_F(AppSettingsTest, AssignmentsNotifyOnChangeAndAlwaysWrite)
{
    struct Case {
        const char* property;
        const char* key;
        QVariant value;
        const char* stored;
    };
    // stored is the row text after assignment. Booleans become "1" or "0", enums their lower-case
    // names, and a whole double drops its fraction: 16.0 is written "16" and 250.0 "250".
    const Case cases[] = {
        { "edge", "edge", QVariant::fromValue(EdgeSide::left), "left" },
        { "fanMode", "fanMode", QVariant::fromValue(FanMode::click), "click" },
        { "keepOpen", "keepOpen", true, "1" },
        { "overFullscreen", "overFullscreen", true, "1" },
        // Assigned sizes are written as given, not snapped.
        { "textSize", "textSize", 16.0, "16" },
        { "textSize", "textSize", 13.5, "13.5" },
        { "fontName", "font", QStringLiteral("system-monospaced"), "system-monospaced" },
        { "showMenuBarTitle", "showMenuBarTitle", false, "0" },
        { "showSavedLabel", "showSavedLabel", false, "0" },
        { "defaultColor", "defaultColor", QVariant::fromValue(DefaultNoteColor::grey), "grey" },
        { "fanCardWidth", "fanCardWidth", 250.0, "250" },
    };
    // One object serves every case; each value in the table differs from what its property holds
    // before that case, so the first assignment is always a change.
    const auto settings = makeSettings();
    for (const Case& c : cases) {
        // A fresh spy per case, so its count starts at zero.
        QSignalSpy spy(settings.get(), notifySignal(c.property));
        ASSERT_TRUE(spy.isValid()) << c.property;

        ASSERT_TRUE(settings->setProperty(c.property, c.value)) << c.property;
        ASSERT_EQ(spy.count(), 1) << c.property;
        // The notify signal carries the new value as its first argument.
        EXPECT_EQ(spy.at(0).at(0), c.value) << c.property;
        EXPECT_EQ(settings->property(c.property), c.value) << c.property;
        EXPECT_EQ(row(c.key), QLatin1String(c.stored)) << c.property;

        // The same value again: nobody is told, but the row is written again.
        setRow(c.key, QStringLiteral("overwritten"));
        settings->setProperty(c.property, c.value);
        EXPECT_EQ(spy.count(), 1) << c.property;
        // The same-value assignment replaced "overwritten" with the stored text again.
        EXPECT_EQ(row(c.key), QLatin1String(c.stored)) << c.property;
    }
}

TEST_F(AppSettingsTest, KeepOpenAssignedItsOwnValueRewritesTheRowQuietly)
{
    const auto settings = makeSettings();
    QSignalSpy spy(settings.get(), &AppSettings::keepOpenChanged);
    ASSERT_FALSE(row("keepOpen").has_value());
    settings->setKeepOpen(false);
    EXPECT_EQ(spy.count(), 0);
    // The value was already false by default, yet a "0" row now exists where there was none.
    EXPECT_EQ(row("keepOpen"), QStringLiteral("0"));
}

TEST_F(AppSettingsTest, FanCardWidthIsCorrectedAndOnlyTheCorrectedValueWritten)
{
    // NaN never equals itself, so NaN notifications are compared with isnan below.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double assigned;
        QList<double> notified;
        const char* stored;
        double width;
    };
    // Each case starts from the value the previous one left.
    const Case cases[] = {
        { 500, { 500, 280 }, "280", 280 },
        { 280, {}, "280", 280 },
        { 280.4, { 280.4, 280 }, "280", 280 },
        { 213.4, { 213.4, 213 }, "213", 213 },
        { 179.5, { 179.5, 180 }, "180", 180 },
        { -20, { -20, 180 }, "180", 180 },
        { 250.5, { 250.5, 251 }, "251", 251 },
        { nan, { nan, 180 }, "180", 180 },
    };
    // Each case starts from the previous width. So 280 after 280 is no change and notifies
    // nothing, while 280.4 after 280 notifies 280.4 and then 280. Every other assigned value is
    // out of range or fractional, so it notifies twice; -20 and NaN both end at 180.
    const auto settings = makeSettings();
    for (const Case& c : cases) {
        // The row as it is at each notification: the uncorrected value never reaches it.
        QList<double> notified;
        QList<std::optional<QString>> rowAtNotification;
        // context owns the connection, so it is dropped at the end of each iteration and earlier
        // handlers, which capture that iteration's lists, are never called again.
        QObject context;
        QObject::connect(settings.get(), &AppSettings::fanCardWidthChanged, &context, [&](double points) {
            notified.append(points);
            rowAtNotification.append(row("fanCardWidth"));
        });
        // The row before assignment, to compare with what the first, uncorrected notification
        // sees.
        const std::optional<QString> before = row("fanCardWidth");
        settings->setFanCardWidth(c.assigned);

        ASSERT_EQ(notified.size(), c.notified.size()) << c.assigned;
        for (qsizetype i = 0; i < notified.size(); ++i) {
            if (std::isnan(c.notified[i])) {
                EXPECT_TRUE(std::isnan(notified[i]));
            } else {
                EXPECT_EQ(notified[i], c.notified[i]) << c.assigned;
            }
        }
        if (notified.size() == 2) {
            EXPECT_EQ(rowAtNotification[0], before) << c.assigned;
            EXPECT_EQ(rowAtNotification[1], QLatin1String(c.stored)) << c.assigned;
        }
        EXPECT_EQ(row("fanCardWidth"), QLatin1String(c.stored)) << c.assigned;
        EXPECT_EQ(settings->fanCardWidth(), c.width) << c.assigned;
    }
}

TEST_F(AppSettingsTest, LaunchAtLoginAppliesAndShowsTheRealState)
{
    const auto settings = makeSettings();
    QList<std::pair<bool, bool>> notified; // value, isApplyingLaunchAtLogin
    QObject context;
    QObject::connect(settings.get(), &AppSettings::launchAtLoginChanged, &context, [&](bool enabled) {
        notified.append({ enabled, settings->isApplyingLaunchAtLogin() });
    });

    // Registration succeeds: the row becomes "1", the service receives one register, and the
    // single notification arrives once applying has finished.
    settings->setLaunchAtLogin(true);
    EXPECT_TRUE(settings->launchAtLogin());
    EXPECT_EQ(row("launchAtLogin"), QStringLiteral("1"));
    EXPECT_EQ(loginItems.changeCalls(), QStringList { QStringLiteral("register") });
    EXPECT_EQ(notified, (QList<std::pair<bool, bool>> { { true, false } }));

    // Assigning the same value writes and applies again, quietly.
    loginItems.calls.clear();
    setRow("launchAtLogin", QStringLiteral("x"));
    settings->setLaunchAtLogin(true);
    EXPECT_EQ(row("launchAtLogin"), QStringLiteral("1"));
    // With the item already on, the service is only asked its status twice and gets no register,
    // though the row is rewritten from "x" to "1".
    EXPECT_EQ(loginItems.calls, QStringList({ QStringLiteral("status"), QStringLiteral("status") }));
    EXPECT_EQ(notified.size(), 1);

    // An unregistration that fails leaves the item on, and the property shows it.
    notified.clear();
    loginItems.calls.clear();
    loginItems.failUnregister = true;
    settings->setLaunchAtLogin(false);
    EXPECT_EQ(loginItems.changeCalls(), QStringList { QStringLiteral("unregister") });
    EXPECT_TRUE(settings->launchAtLogin());
    EXPECT_EQ(row("launchAtLogin"), QStringLiteral("0"));
    // The failed unregister first notifies the assigned false. It then notifies the real state,
    // true, while isApplyingLaunchAtLogin still holds. The row keeps the "0" that was asked for.
    EXPECT_EQ(notified, (QList<std::pair<bool, bool>> { { false, false }, { true, true } }));
    EXPECT_FALSE(settings->isApplyingLaunchAtLogin());

    loginItems.failUnregister = false;
    // Once unregistering is allowed, the same assignment turns the item off.
    settings->setLaunchAtLogin(false);
    EXPECT_FALSE(settings->launchAtLogin());
    EXPECT_EQ(loginItems.currentStatus, Status::notRegistered);
}

TEST_F(AppSettingsTest, RefusedLaunchAtLoginKeepsTheRowAndTriesAgainNextStart)
{
    loginItems.failRegister = true;
    {
        const auto settings = makeSettings();
        QSignalSpy spy(settings.get(), &AppSettings::launchAtLoginChanged);
        settings->setLaunchAtLogin(true);
        EXPECT_EQ(row("launchAtLogin"), QStringLiteral("1"));
        EXPECT_FALSE(settings->launchAtLogin());
        // Refused registration notifies twice: the assigned true, then the real false.
        ASSERT_EQ(spy.count(), 2);
        EXPECT_EQ(spy.at(0).at(0), true);
        EXPECT_EQ(spy.at(1).at(0), false);
    }

    // The next start sees "1" and asks again; still refused.
    loginItems.calls.clear();
    // A new object that reads "1" tries to register at creation and, still refused, reads false.
    EXPECT_FALSE(makeSettings()->launchAtLogin());
    EXPECT_EQ(loginItems.changeCalls(), QStringList { QStringLiteral("register") });

    // Now the desktop accepts it.
    loginItems.failRegister = false;
    EXPECT_TRUE(makeSettings()->launchAtLogin());
    EXPECT_EQ(loginItems.currentStatus, Status::enabled);

    // Registered but waiting for approval counts as off.
    loginItems.currentStatus = Status::notRegistered;
    loginItems.statusAfterRegister = Status::requiresApproval;
    // The fake now reports requiresApproval after registering, so the property reads false while
    // the row stays "1".
    EXPECT_FALSE(makeSettings()->launchAtLogin());
    EXPECT_EQ(row("launchAtLogin"), QStringLiteral("1"));
}

TEST_F(AppSettingsTest, CreationOnlyTurnsTheLoginItemOnWhenTheRowSaysSo)
{
    struct Case {
        std::optional<QString> rowText;
        Status status;
        bool expected;
        QStringList changes;
        // Passed to the fake's flag of the same name; only the fifth case sets it to false.
        bool userSwitchedOff = true;
    };
    // In this order: a row once written stays.
    const Case cases[] = {
        { std::nullopt, Status::requiresApproval, false, {} },
        { QStringLiteral("1"), Status::notRegistered, true, { QStringLiteral("register") } },
        { QStringLiteral("1"), Status::enabled, true, {} },
        // Switched off by the user in the desktop's start-up settings: left so.
        { QStringLiteral("1"), Status::requiresApproval, false, {} },
        // Waiting for approval for another reason (an entry for a moved program).
        { QStringLiteral("1"), Status::requiresApproval, true, { QStringLiteral("register") }, false },
        // Anything but "1" leaves the login item as it is, even when it is on.
        { QStringLiteral("0"), Status::enabled, true, {} },
        { QStringLiteral("true"), Status::notRegistered, false, {} },
    };
    // A row is written only when the case has one, which is why the single case without a row must
    // come first.
    for (const Case& c : cases) {
        if (c.rowText) {
            setRow("launchAtLogin", *c.rowText);
        }
        // A new service per case starts in that case's status, so calls made for earlier cases are
        // not counted.
        FakeLoginItemService service(c.status);
        service.userSwitchedOff = c.userSwitchedOff;
        const AppSettings settings(store, service);
        EXPECT_EQ(settings.launchAtLogin(), c.expected) << c.rowText.value_or(QStringLiteral("none")).toStdString();
        EXPECT_EQ(service.changeCalls(), c.changes);
        // Creation never rewrites the row, whatever it did to the login item.
        EXPECT_EQ(row("launchAtLogin"), c.rowText);
    }
}

TEST_F(AppSettingsTest, ResetToDefaultsWritesAllElevenRowsAndKeepsTheLastUsedOnes)
{
    const auto settings = makeSettings();
    settings->setEdge(EdgeSide::left);
    settings->setFanMode(FanMode::click);
    settings->setKeepOpen(true);
    settings->setOverFullscreen(true);
    settings->setTextSize(24);
    settings->setFontName(QStringLiteral("system-serif"));
    settings->setLaunchAtLogin(true);
    settings->setShowMenuBarTitle(false);
    settings->setShowSavedLabel(false);
    settings->setDefaultColor(DefaultNoteColor::pink);
    settings->setFanCardWidth(260);
    // Writes the last-used rows so the reset can be seen to keep them.
    settings->rememberLastUsed(NoteColor::blue, Rect { 10, 20, 300, 400 }, QStringLiteral("0000ABCD"));
    QList<std::optional<QString>> lastUsedBefore;
    for (const char* key : lastUsedKeys) {
        lastUsedBefore.append(row(key));
    }

    // Spies made after the setters count only what the reset emits: one notification each for edge
    // and width, both changed away from their defaults.
    QSignalSpy edgeSpy(settings.get(), &AppSettings::edgeChanged);
    QSignalSpy widthSpy(settings.get(), &AppSettings::fanCardWidthChanged);
    settings->resetToDefaults();

    EXPECT_EQ(edgeSpy.count(), 1);
    EXPECT_EQ(widthSpy.count(), 1);
    expectDefaultValues(*settings);
    EXPECT_FALSE(settings->launchAtLogin());
    // The reset turns the login item off at the service as well, not only in the row.
    EXPECT_EQ(loginItems.currentStatus, Status::notRegistered);

    // Default row texts in preferenceKeys order; launchAtLogin is written "0" and both show flags
    // "1".
    const char* const defaults[]
        = { "right", "hover", "0", "0", "14", "system-rounded", "0", "1", "1", "cycle", "200" };
    for (std::size_t i = 0; i < std::size(preferenceKeys); ++i) {
        EXPECT_EQ(row(preferenceKeys[i]), QLatin1String(defaults[i])) << preferenceKeys[i];
    }
    for (std::size_t i = 0; i < std::size(lastUsedKeys); ++i) {
        EXPECT_EQ(row(lastUsedKeys[i]), lastUsedBefore[qsizetype(i)]) << lastUsedKeys[i];
    }
}

TEST_F(AppSettingsTest, ResetNotifiesOnlyOnceEveryValueIsReset)
{
    const auto settings = makeSettings();
    settings->setEdge(EdgeSide::left);
    settings->setFanMode(FanMode::click);
    settings->setKeepOpen(true);
    settings->setTextSize(24);
    settings->setFontName(QStringLiteral("system-serif"));
    settings->setDefaultColor(DefaultNoteColor::pink);
    settings->setFanCardWidth(260);

    // At each notification every value and its row are the default already.
    QStringList early;
    QObject context;
    // Records the signal's name if, when it fires, any reset value, or the edge or fanCardWidth
    // row, is not yet back at its default. A reset that notified part way through would therefore
    // show up in early.
    const auto check = [&](const char* signal) {
        if (settings->edge() != EdgeSide::right || settings->fanMode() != FanMode::hover || settings->keepOpen()
            || settings->textSize() != 14 || settings->fontName() != QLatin1String("system-rounded")
            || settings->defaultColor() != DefaultNoteColor::cycle || settings->fanCardWidth() != 200
            || row("edge") != QStringLiteral("right") || row("fanCardWidth") != QStringLiteral("200")) {
            early.append(QString::fromLatin1(signal));
        }
    };
    QObject::connect(settings.get(), &AppSettings::edgeChanged, &context, [&] { check("edge"); });
    QObject::connect(settings.get(), &AppSettings::fanModeChanged, &context, [&] { check("fanMode"); });
    QObject::connect(settings.get(), &AppSettings::keepOpenChanged, &context, [&] { check("keepOpen"); });
    QObject::connect(settings.get(), &AppSettings::textSizeChanged, &context, [&] { check("textSize"); });
    QObject::connect(settings.get(), &AppSettings::fontNameChanged, &context, [&] { check("fontName"); });
    QObject::connect(settings.get(), &AppSettings::defaultColorChanged, &context, [&] { check("defaultColor"); });
    QObject::connect(settings.get(), &AppSettings::fanCardWidthChanged, &context, [&] { check("fanCardWidth"); });
    // Confirms the reset emits edgeChanged exactly once, so the handlers above really ran.
    QSignalSpy edgeSpy(settings.get(), &AppSettings::edgeChanged);

    settings->resetToDefaults();
    EXPECT_EQ(edgeSpy.count(), 1);
    EXPECT_TRUE(early.isEmpty()) << early.join(QLatin1Char(' ')).toStdString();
}

TEST_F(AppSettingsTest, ResetOfDefaultValuesStillWritesEveryRowQuietly)
{
    const auto settings = makeSettings();
    QList<QSignalSpy*> spies;
    const QMetaObject& meta = AppSettings::staticMetaObject;
    // Starting at propertyOffset skips inherited properties and leaves only those AppSettings
    // declares.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        // QSignalSpy cannot be copied into the list, so each spy is allocated here and deleted
        // after its check.
        spies.append(new QSignalSpy(settings.get(), meta.property(i).notifySignal()));
    }
    ASSERT_EQ(spies.size(), 11);
    settings->resetToDefaults();
    // All values were already defaults and no signal fires, yet every preference row is written.
    for (const char* key : preferenceKeys) {
        EXPECT_TRUE(row(key).has_value()) << key;
    }
    for (QSignalSpy* spy : spies) {
        EXPECT_EQ(spy->count(), 0) << spy->signal().constData();
        delete spy;
    }
    // The reset creates no last-used rows that were never written.
    for (const char* key : lastUsedKeys) {
        EXPECT_FALSE(row(key).has_value()) << key;
    }
}

TEST_F(AppSettingsTest, RememberLastUsedWritesSixRowsInTheirForms)
{
    const auto settings = makeSettings();
    settings->rememberLastUsed(NoteColor::pink, Rect { 12, -40, 300, 200 }, QStringLiteral("0000ABCD"));
    // Numbers get at least one decimal place, so 12 becomes "12.0"; the display ID is stored as
    // given.
    const char* const expected[] = { "pink", "12.0", "-40.0", "300.0", "200.0", "0000ABCD" };
    for (std::size_t i = 0; i < std::size(lastUsedKeys); ++i) {
        EXPECT_EQ(row(lastUsedKeys[i]), QLatin1String(expected[i])) << lastUsedKeys[i];
    }
    EXPECT_EQ(settings->lastUsedColor(), NoteColor::pink);
    EXPECT_EQ(settings->lastUsedFrame(), (Rect { 12, -40, 300, 200 }));
    EXPECT_EQ(settings->lastUsedDisplayID(), QStringLiteral("0000ABCD"));

    // Width and height as magnitudes; fractions kept; the display text unchanged.
    settings->rememberLastUsed(NoteColor::grey, Rect { 84.25, 0, -300, -220.5 }, QStringLiteral("0"));
    EXPECT_EQ(row("lastPosX"), QStringLiteral("84.25"));
    EXPECT_EQ(row("lastPosY"), QStringLiteral("0.0"));
    EXPECT_EQ(row("lastWidth"), QStringLiteral("300.0"));
    EXPECT_EQ(row("lastHeight"), QStringLiteral("220.5"));
    EXPECT_EQ(settings->lastUsedFrame(), (Rect { 84.25, 0, 300, 220.5 }));
    EXPECT_EQ(settings->lastUsedDisplayID(), QStringLiteral("0"));

    // Large and small values keep the fraction form, without an exponent.
    settings->rememberLastUsed(NoteColor::grey, Rect { 100000, 0.0005, 1e6, 240 }, QStringLiteral("0"));
    EXPECT_EQ(row("lastPosX"), QStringLiteral("100000.0"));
    EXPECT_EQ(row("lastPosY"), QStringLiteral("0.0005"));
    EXPECT_EQ(row("lastWidth"), QStringLiteral("1000000.0"));
    EXPECT_EQ(settings->lastUsedFrame(), (Rect { 100000, 0.0005, 1e6, 240 }));
}

TEST_F(AppSettingsTest, LastUsedValuesFromMissingOrBadRows)
{
    const auto settings = makeSettings();
    // With no rows, the color falls back to yellow and both the frame and the display ID are
    // absent.
    EXPECT_EQ(settings->lastUsedColor(), NoteColor::yellow);
    EXPECT_EQ(settings->lastUsedFrame(), std::nullopt);
    EXPECT_EQ(settings->lastUsedDisplayID(), std::nullopt);

    setRow("lastColor", QStringLiteral("Pink"));
    // Color names must match exactly, so "Pink" gives yellow.
    EXPECT_EQ(settings->lastUsedColor(), NoteColor::yellow);
    setRow("lastDisplayID", QString());
    // An empty display row counts as no display.
    EXPECT_EQ(settings->lastUsedDisplayID(), std::nullopt);

    // One missing row in the middle: no frame.
    setRow("lastPosX", QStringLiteral("10.0"));
    setRow("lastWidth", QStringLiteral("300.0"));
    setRow("lastHeight", QStringLiteral("200.0"));
    // lastPosY is still missing, so three rows give no frame.
    EXPECT_EQ(settings->lastUsedFrame(), std::nullopt);
    setRow("lastPosY", QStringLiteral(" 5"));
    // A leading space makes the number unreadable, so there is still no frame.
    EXPECT_EQ(settings->lastUsedFrame(), std::nullopt);

    // Rows are read on every call, as stored, without checking the size.
    setRow("lastPosY", QStringLiteral("5"));
    setRow("lastWidth", QStringLiteral("-3"));
    // Here the negative width comes back as stored, though rememberLastUsed itself writes only
    // magnitudes.
    EXPECT_EQ(settings->lastUsedFrame(), (Rect { 10, 5, -3, 200 }));

    // A number that is not finite is no number: no frame is made of it.
    for (const char* key : { "lastPosX", "lastPosY", "lastWidth", "lastHeight" }) {
        // 1e999 is beyond a double's range and is refused like the literal infinities and NaNs.
        for (const char* text : { "nan", "-nan", "inf", "-infinity", "1e999" }) {
            SCOPED_TRACE(std::string(key) + " " + text);
            const std::optional<QString> before = row(key);
            setRow(key, QLatin1String(text));
            EXPECT_EQ(settings->lastUsedFrame(), std::nullopt);
            // Each bad text is replaced straight away, so every check has exactly one unreadable
            // row.
            setRow(key, *before);
        }
    }
    // All four rows hold their earlier texts again, so the frame returns.
    EXPECT_EQ(settings->lastUsedFrame(), (Rect { 10, 5, -3, 200 }));
}

} // namespace
