/*
 * Checks that DBusMenuExporter serves a QMenu's actions as rows over the session bus. The first
 * test drives the menu through 300 seeded random changes. After each step it compares every row's
 * kept properties with DBusMenuExporter::properties built afresh from the action, and it counts
 * icon draws through CountingIconEngine. The second test has FakeStatusNotifierHost watch the
 * exporter's own bus name, then reads the ItemsPropertiesUpdated signals that clearing an icon and
 * a shortcut produce. Each fixture exports at a path of its own and skips when no session bus is
 * connected.
 */
#include "DBusMenuExporter.h"
#include "FakeStatusNotifierHost.h"

#include <QAction>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QIconEngine>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <memory>

using namespace pindory;

namespace {

// An icon that counts how often it is drawn.
class CountingIconEngine : public QIconEngine {
public:
    // The counter is held by reference, so every engine and each of its clones adds to the one int
    // that the test owns.
    CountingIconEngine(QColor colour, int& draws)
        : m_colour(colour)
        , m_draws(draws)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        ++m_draws;
        painter->fillRect(rect, m_colour);
    }

    // Building the pixmap through paint makes each pixmap request count as a draw too.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    // A clone shares the original's counter, so a copy that Qt draws still counts.
    QIconEngine* clone() const override { return new CountingIconEngine(m_colour, m_draws); }

private:
    QColor m_colour;
    int& m_draws;
};

// The empty sequence takes a shortcut away; the second test uses the Ctrl+Alt+N entry.
const QKeySequence shortcuts[]
    = { QKeySequence(), QKeySequence(QStringLiteral("Ctrl+Alt+N")), QKeySequence(QStringLiteral("Ctrl+,")) };

class DBusMenuExporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.isConnected()) {
            GTEST_SKIP() << "no session bus (run inside scripts/session)";
        }
        // The fixture's own address, written as a decimal number, keeps the object paths of
        // separate fixtures apart on the shared bus.
        path = QStringLiteral("/TestMenu%1").arg(reinterpret_cast<quintptr>(this));
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    QString path;
    QMenu menu;
    FakeStatusNotifierHost host;
};

// The menu's rows as the exporter hands them out, against a plain model: the
// properties made afresh from each action. Invariants after any sequence of
// changes to the menu: each row's properties are those of the model, and each
// icon is drawn once however often the rows are read or changed.
TEST_F(DBusMenuExporterTest, KeptRowPropertiesFollowRandomChangesOfTheMenu)
{
    int draws = 0;
    const QIcon icons[]
        = { QIcon(new CountingIconEngine(Qt::red, draws)), QIcon(new CountingIconEngine(Qt::blue, draws)), QIcon() };
    const QString texts[] = { QStringLiteral("New Note"), QStringLiteral("A_b&c"), QStringLiteral("&&x"), QString() };
    DBusMenuExporter exporter(bus, path);
    exporter.setMenu(&menu);

    // A fixed seed gives the same 300 steps on every run, so a failing step number can be
    // replayed.
    QRandomGenerator random(33);
    const auto pick
        = [&random](const auto& values) { return values[random.bounded(static_cast<int>(std::size(values)))]; };
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        const QList<QAction*> actions = menu.actions();
        QAction* some = actions.isEmpty() ? nullptr : actions.at(random.bounded(int(actions.size())));
        // With an empty menu the only choice is 0, adding a row. Otherwise case 7 falls to default
        // and changes nothing, which checks that rows read again without a change stay the same.
        switch (random.bounded(some ? 8 : 1)) {
        case 0:
            // The menu is held to at most eight rows, and a quarter of additions are separators,
            // which get an icon as well.
            if (actions.size() < 8) {
                QAction* added = random.bounded(4) == 0 ? menu.addSeparator() : menu.addAction(pick(texts));
                added->setIcon(pick(icons));
            }
            break;
        case 1:
            menu.removeAction(some);
            // removeAction takes the action out of the menu without deleting it, so it is deleted
            // here.
            delete some;
            break;
        case 2:
            some->setText(pick(texts));
            break;
        case 3:
            some->setIcon(pick(icons));
            break;
        case 4:
            some->setShortcut(pick(shortcuts));
            break;
        case 5:
            some->setEnabled(!some->isEnabled());
            break;
        case 6:
            some->setVisible(!some->isVisible());
            break;
        default:
            break;
        }
        for (QAction* action : menu.actions()) {
            const QVariantMap kept = exporter.itemProperties(exporter.idOf(action));
            // A second read must give the same map as the first.
            EXPECT_EQ(kept, exporter.itemProperties(exporter.idOf(action)));
            // properties() builds the model afresh and may draw the icon, so restoring the count
            // keeps those draws out of the total that the exporter alone must hold down.
            const int keptDraws = draws;
            const QVariantMap model = DBusMenuExporter::properties(action);
            draws = keptDraws;
            // ASSERT stops at the first mismatch, since every later step builds on the same menu.
            ASSERT_EQ(kept, model);
        }
    }
    // Each of the two icons was drawn once, however often rows were read or changed.
    EXPECT_LE(draws, 2);
    // An id that was never handed out reads as an empty map.
    EXPECT_EQ(exporter.itemProperties(999), QVariantMap());
}

// A row that loses its icon and its shortcut tells the panel so, which would
// otherwise keep showing them.
TEST_F(DBusMenuExporterTest, APropertyARowLosesIsAnnouncedAsRemoved)
{
    DBusMenuExporter exporter(bus, path);
    ASSERT_TRUE(exporter.isRegistered());
    exporter.setMenu(&menu);
    // The exporter is registered on the test's own connection, so that connection's unique name is
    // the service the host watches.
    host.watch(bus.baseService());
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    QAction* row = menu.addAction(QStringLiteral("Row"));
    row->setIcon(QIcon(picture));
    row->setShortcut(shortcuts[1]);
    const int id = exporter.idOf(row);
    // Reading the layout first has the exporter hand out the row, and clearSignals then leaves
    // only the signals that the two changes cause.
    ASSERT_TRUE(host.menuLayout(bus.baseService(), path).has_value());
    host.clearSignals();
    row->setIcon(QIcon());
    row->setShortcut(QKeySequence());
    QStringList removed;
    ASSERT_TRUE(FakeStatusNotifierHost::eventually([&] {
        // The list is rebuilt from all received signals on each poll, so no name is counted twice.
        removed.clear();
        for (const auto& signal : host.signalsReceived()) {
            if (signal.name != QLatin1String("ItemsPropertiesUpdated")) {
                continue;
            }
            // The second argument of ItemsPropertiesUpdated lists, per row, the names of
            // properties taken away; each entry is read as an id and a string list.
            const QDBusArgument list = signal.arguments.value(1).value<QDBusArgument>();
            list.beginArray();
            while (!list.atEnd()) {
                int rowId = 0;
                QStringList names;
                list.beginStructure();
                list >> rowId >> names;
                list.endStructure();
                EXPECT_EQ(rowId, id);
                removed += names;
            }
            list.endArray();
        }
        return removed.contains(QStringLiteral("icon-data")) && removed.contains(QStringLiteral("shortcut"));
    })) << removed.join(QLatin1Char(' ')).toStdString();
    // The text did not change, so label must not be announced as removed.
    EXPECT_FALSE(removed.contains(QStringLiteral("label")));
}

} // namespace
