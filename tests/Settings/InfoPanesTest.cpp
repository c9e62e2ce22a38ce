/*
 * Tests the About and Shortcuts panes and saves magnified renderings of small drawn widgets.
 * About's name and version line come from static functions over a BundleInfo, which are tested
 * with filled, empty and null fields before one pane is built. The accessibility checks walk Qt's
 * accessible tree from a pane to confirm that each shortcut row is read once as a single
 * static-text element and that the paper mark is not reached. saveMagnified paints a widget four
 * times as large for screenshots and pixel checks, and darkest finds the darkest grey in an area.
 */
#include "SettingsFixture.h"

#include "AboutPaperMark.h"
#include "AboutSettingsPane.h"
#include "DeckEdgePreview.h"
#include "Screenshots.h"
#include "SettingsColorSwatch.h"
#include "SettingsFormSection.h"
#include "SettingsKeycap.h"
#include "SettingsPaneChrome.h"
#include "ShortcutsSettingsPane.h"

#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

using namespace pindory;

namespace {

TEST(AboutSettingsPaneTest, NameAndVersionFallBackLikeTheBundleKeys)
{
    // A default QString is null, unlike QStringLiteral(""); the cases use both kinds.
    const QString none;
    struct Case {
        QString displayName;
        QString name;
        QString shortVersion;
        QString build;
        const char* appName;
        const char* versionLine;
    };
    // Case two: an empty build adds no bracket. Case three: an empty display name is used as it
    // is, and a null short version reads 0. Case four: all null gives "Pindory" and "Version 0".
    const Case cases[] = {
        { QStringLiteral("Pindory Beta"), QStringLiteral("Pindory"), QStringLiteral("1.2"), QStringLiteral("42"),
            "Pindory Beta", "Version 1.2 (42)" },
        { none, QStringLiteral("Pin"), QStringLiteral("1.2"), QStringLiteral(""), "Pin", "Version 1.2" },
        { QStringLiteral(""), QStringLiteral("Pin"), none, QStringLiteral("7"), "", "Version 0 (7)" },
        { none, none, none, none, "Pindory", "Version 0" },
    };
    for (const Case& c : cases) {
        BundleInfo info;
        info.displayName = c.displayName;
        info.name = c.name;
        info.shortVersion = c.shortVersion;
        info.build = c.build;
        EXPECT_EQ(AboutSettingsPane::appName(info), QString::fromUtf8(c.appName));
        EXPECT_EQ(AboutSettingsPane::versionLine(info), QString::fromUtf8(c.versionLine));
    }

    BundleInfo beta;
    beta.displayName = QStringLiteral("Pindory Beta");
    beta.name = QStringLiteral("Pindory");
    beta.shortVersion = QStringLiteral("1.2");
    beta.build = QStringLiteral("42");
    const AboutSettingsPane pane(beta);
    EXPECT_EQ(pane.heading()->text(), QStringLiteral("About"));
    EXPECT_EQ(pane.nameLabel()->text(), QStringLiteral("Pindory Beta"));
    EXPECT_EQ(pane.versionLabel()->text(), QStringLiteral("Version 1.2 (42)"));
    EXPECT_EQ(pane.privacyLabel()->text(),
        QStringLiteral("Notes live in a local database on this computer. Bodies are encrypted with AES-GCM; the "
                       "key stays in your login keyring. Notes never leave your computer. There is no taskbar "
                       "entry; look for the pill on the screen edge."));
    EXPECT_TRUE(pane.privacyLabel()->wordWrap());
}

TEST(ShortcutsSettingsPaneTest, ListsTheThreeHotKeysAsOneElementEach)
{
    ShortcutsSettingsPane pane;
    EXPECT_EQ(pane.heading()->text(), QStringLiteral("Shortcuts"));
    ASSERT_EQ(pane.sections().size(), 1);
    const SettingsFormSection* section = pane.sections().first();
    EXPECT_EQ(section->header()->text(), QStringLiteral("Global hotkeys"));
    EXPECT_EQ(section->footer()->text(),
        QStringLiteral("These are Pindory’s fixed global hotkeys. They work while another app is focused — no "
                       "extra permission needed."));

    const QStringList expected = { QStringLiteral("New Note, Ctrl+Alt+N"), QStringLiteral("All Notes, Ctrl+Alt+A"),
        QStringLiteral("Archive, Ctrl+Alt+L") };
    const QStringList titles = { QStringLiteral("New Note"), QStringLiteral("All Notes"), QStringLiteral("Archive") };
    const QStringList keys
        = { QStringLiteral("Ctrl+Alt+N"), QStringLiteral("Ctrl+Alt+A"), QStringLiteral("Ctrl+Alt+L") };
    ASSERT_EQ(pane.rows().size(), 3);
    for (int index = 0; index < 3; ++index) {
        QWidget* row = pane.rows().at(index);
        EXPECT_EQ(row->accessibleName(), expected.at(index));
        // Each row holds exactly one keycap, whose keys match the table.
        const QList<SettingsKeycap*> caps = row->findChildren<SettingsKeycap*>();
        ASSERT_EQ(caps.size(), 1);
        EXPECT_EQ(caps.first()->keys(), keys.at(index));
        // At least 64 + 2 x 8 wide and 26 high.
        EXPECT_GE(caps.first()->capRect().width(), 80);
        EXPECT_GE(caps.first()->capRect().height(), 26);
        // The hint wraps instead of widening the row.
        const QList<QLabel*> labels = row->findChildren<QLabel*>();
        // Each row holds exactly two labels, the title and then the hint.
        ASSERT_EQ(labels.size(), 2);
        EXPECT_EQ(labels.at(0)->text(), titles.at(index));
        EXPECT_TRUE(labels.at(1)->wordWrap());
    }
    EXPECT_EQ(ShortcutsSettingsPane::shortcuts().at(0).hint,
        QStringLiteral("Creates a note on the docked edge, next colour in the cycle (or your default colour)."));
}

// Every element a screen reader can reach from the widget, depth first.
QList<QAccessibleInterface*> accessibleTree(QWidget* root)
{
    QList<QAccessibleInterface*> result;
    // Null interfaces, whether for the root or for a child, are dropped rather than listed.
    QList<QAccessibleInterface*> pending = { QAccessible::queryAccessibleInterface(root) };
    while (!pending.isEmpty()) {
        QAccessibleInterface* element = pending.takeFirst();
        if (!element) {
            continue;
        }
        result.append(element);
        for (int index = 0; index < element->childCount(); ++index) {
            pending.append(element->child(index));
        }
    }
    return result;
}

TEST(InfoPanesAccessibilityTest, EachShortcutRowIsOneItemAndThePaperMarkIsSkipped)
{
    ShortcutsSettingsPane shortcuts;
    const QList<QAccessibleInterface*> elements = accessibleTree(&shortcuts);
    for (const ShortcutsSettingsPane::Shortcut& shortcut : ShortcutsSettingsPane::shortcuts()) {
        QStringList mentions;
        for (QAccessibleInterface* element : elements) {
            const QString name = element->text(QAccessible::Name);
            // Any element whose name mentions the keys or the hint, or equals the title, counts as
            // a mention. Only the combined "title, keys" name may appear, so the inner labels must
            // not be read separately.
            if (name.contains(shortcut.keys) || name.contains(shortcut.hint) || name == shortcut.title) {
                mentions.append(name);
            }
        }
        EXPECT_EQ(mentions, QStringList { shortcut.title + QStringLiteral(", ") + shortcut.keys })
            << "the row is read once, as title and keys";
    }
    for (QWidget* row : shortcuts.rows()) {
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(row);
        ASSERT_NE(element, nullptr);
        // The row exposes no children, so its labels and keycap are not separate stops for a
        // screen reader.
        EXPECT_EQ(element->childCount(), 0);
        EXPECT_EQ(element->role(), QAccessible::StaticText);
    }

    AboutSettingsPane about(BundleInfo::current());
    AboutPaperMark* mark = about.findChild<AboutPaperMark*>();
    ASSERT_NE(mark, nullptr);
    bool markReached = false;
    bool nameReached = false;
    for (QAccessibleInterface* element : accessibleTree(&about)) {
        // Elements are matched on the QObject behind them.
        markReached = markReached || element->object() == mark;
        nameReached = nameReached || element->object() == about.nameLabel();
    }
    EXPECT_FALSE(markReached) << "the paper mark is decoration";
    EXPECT_TRUE(nameReached) << "the rest of the pane is still read";
}

} // namespace

namespace {

// A closer look at small drawings: the widget painted four times as large,
// saved and returned.
QImage saveMagnified(QWidget& widget, const QString& name)
{
    // Widgets made on the stack have no size until laid out, so each one takes its size hint
    // first.
    widget.resize(widget.sizeHint());
    QPixmap magnified(widget.size() * 4);
    // The light grey fill shows through wherever the widget draws nothing.
    magnified.fill(QColor(236, 236, 236));
    QPainter painter(&magnified);
    // After scaling, each logical point covers 4 x 4 pixels.
    painter.scale(4, 4);
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    // saveScreenshot takes a widget, so the pixmap is shown in a label of the same size.
    QLabel view;
    view.setPixmap(magnified);
    view.resize(magnified.size());
    test::saveScreenshot(&view, name);
    return magnified.toImage();
}

// The darkest grey level in a part of a picture.
int darkest(const QImage& image, const QRect& area)
{
    int level = 255;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // qGray weights the channels into a single grey level from 0 to 255.
            level = std::min(level, qGray(image.pixel(x, y)));
        }
    }
    return level;
}

TEST(SettingsDrawingsTest, MagnifiedPictures)
{
    AboutPaperMark mark;
    saveMagnified(mark, QStringLiteral("magnified-about-mark"));
    DeckEdgePreview preview(
        EdgeSide::left, { NoteColor::yellow, NoteColor::green, NoteColor::blue, NoteColor::purple, NoteColor::pink });
    const QImage edge = saveMagnified(preview, QStringLiteral("magnified-edge-preview"));
    // The dark pill hugs the left side of the little screen; the right side is sky.
    for (const int y : { 170, 350 }) {
        // Magnified x 40 is logical x 10, inside the pill's 4 to 12. Magnified x 744 is logical x
        // 186, still inside the screen's right side at 192. The y values 170 and 350 fall at 42.5
        // and 87.5, within the pill's 40 to 96.
        EXPECT_LT(qGray(edge.pixel(40, y)), 110) << y;
        EXPECT_GT(qGray(edge.pixel(744, y)), 180) << y;
    }
    SettingsColorSwatch grey(DefaultNoteColor::grey);
    grey.setChecked(true);
    saveMagnified(grey, QStringLiteral("magnified-swatch-selected"));
    SettingsColorSwatch cycle(DefaultNoteColor::cycle);
    cycle.setChecked(true);
    saveMagnified(cycle, QStringLiteral("magnified-cycle-selected"));
    SettingsKeycap cap(QStringLiteral("Ctrl+Alt+N"));
    const QImage key = saveMagnified(cap, QStringLiteral("magnified-keycap"));
    // A light key face with the keys written on it in dark ink.
    EXPECT_EQ(key.pixel(10, 54), qRgb(244, 244, 244));
    EXPECT_LT(darkest(key, QRect(30, 24, 340, 60)), 60);
}

} // namespace
