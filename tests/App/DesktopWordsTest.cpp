/*
 * Checks that no text the launched program shows or speaks names another desktop's things or its
 * modifier-key symbols, and that this desktop's replacement sentences appear word for word.
 * collect walks a widget tree and gathers its texts, following the menus its actions lead to.
 * everyText opens each settings pane, alert, notice and menu in turn and passes each to collect.
 * The test then matches the gathered list against one case-insensitive pattern and a list of exact
 * sentences.
 */
#include "ShellFixture.h"

#include "AllNotesWindowController.h"
#include "DataSettingsPane.h"
#include "DeckController.h"
#include "FirstLaunchNotice.h"
#include "LibraryStickyCard.h"
#include "NotePanel.h"
#include "NoteWindowController.h"
#include "SettingsPane.h"
#include "SettingsRootView.h"
#include "SettingsWindowController.h"
#include "StatusItemController.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QWidget>

namespace pindory::test {
namespace {

// Every text a person can see or hear in a widget tree: titles, labels,
// button and menu texts, tooltips and accessible names and descriptions.
void collect(const QWidget* root, QStringList& texts)
{
    // The root comes first, then all its descendants at any depth, since findChildren searches
    // recursively by default.
    QList<const QWidget*> widgets { root };
    for (const QWidget* child : root->findChildren<QWidget*>()) {
        widgets.append(child);
    }
    // Empty strings are dropped, so the size check in the test counts only real texts.
    auto add = [&texts](const QString& text) {
        if (!text.isEmpty()) {
            texts.append(text);
        }
    };
    for (const QWidget* widget : widgets) {
        add(widget->windowTitle());
        add(widget->toolTip());
        add(widget->statusTip());
        add(widget->whatsThis());
        add(widget->accessibleName());
        add(widget->accessibleDescription());
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            add(label->text());
        }
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            add(button->text());
        }
        if (const auto* box = qobject_cast<const QMessageBox*>(widget)) {
            add(box->text());
            add(box->informativeText());
        }
        for (const QAction* action : widget->actions()) {
            add(action->text());
            add(action->toolTip());
            // Shortcuts are read in their native text, which is where a desktop's modifier symbols
            // would appear.
            add(action->shortcut().toString(QKeySequence::NativeText));
            if (action->menu()) {
                // A submenu is reached through its action, and it need not be a child of the
                // widget, so it is walked recursively.
                collect(action->menu(), texts);
            }
        }
    }
}

class DesktopWordsTest : public ShellFixture {
protected:
    // Everything the launched program shows: the settings panes one by one,
    // the reset alert, the notice, the status menu, the pill menus, a note's
    // menu, the All Notes window and a card's menu.
    QStringList everyText()
    {
        QStringList texts;
        app->openSettings();
        SettingsRootView* root = app->settingsWindow()->rootView();
        // The root view shows one pane at a time, so each pane is made current before the window
        // is walked.
        for (const SettingsPane pane : SettingsPanes::allCases) {
            root->setPane(pane);
            collect(app->settingsWindow()->window(), texts);
            if (auto* data = qobject_cast<DataSettingsPane*>(root->paneView())) {
                // The reset alert is built only on request, so one is made for the data pane,
                // walked, and freed by its unique_ptr.
                collect(DataSettingsPane::makeResetAlert(data).get(), texts);
            }
        }

        const FirstLaunchNotice::Alert notice = FirstLaunchNotice::alert();
        // The notice is read as Alert data, not as a widget, so its texts are appended directly.
        texts << notice.messageText << notice.informativeText << notice.buttons;

        collect(app->statusItem()->menu(), texts);
        texts.append(app->statusItem()->item()->toolTip());
        for (DeckController* deck : app->decks()) {
            const std::unique_ptr<QMenu> menu(deck->makePillMenu(nullptr));
            collect(menu.get(), texts);
        }

        // A note is added so that there is a note window to read and at least one card in All
        // Notes.
        const QUuid id = addNote(NoteColor::yellow, Rect { 300, 300, 280, 360 });
        app->openNote(id);
        NoteWindowController* note = app->noteWindow(id);
        EXPECT_NE(note, nullptr);
        if (note) {
            QMenu menu;
            note->populateMenu(&menu);
            collect(&menu, texts);
            collect(note->window(), texts);
        }

        app->openAllNotes();
        QWidget* library = app->allNotesWindow()->window();
        collect(library, texts);
        const QList<LibraryStickyCard*> cards = library->findChildren<LibraryStickyCard*>();
        EXPECT_FALSE(cards.isEmpty());
        if (!cards.isEmpty()) {
            const std::unique_ptr<QMenu> menu(cards.first()->makeContextMenu(nullptr));
            collect(menu.get(), texts);
        }
        return texts;
    }
};

TEST_F(DesktopWordsTest, NoTextNamesAThingOfAnotherDesktopAndTheReplacementsShow)
{
    launch();
    const QStringList texts = everyText();
    // A floor on the count keeps a walk that gathered almost nothing from passing the pattern
    // check on its own.
    ASSERT_GT(texts.size(), 50);

    // Word boundaries keep the names from matching inside longer words, while the symbol class
    // matches the key glyphs anywhere.
    const QRegularExpression otherDesktop(
        QStringLiteral("\\b(Finder|Mac|macOS|Dock|Carbon|keychain|sandbox|Apple|Developer ID|menu bar|"
                       "Control-click)\\b|[⌘⌥⌃⇧]"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& text : texts) {
        EXPECT_FALSE(otherDesktop.match(text).hasMatch()) << text.toStdString();
    }

    // The words of this desktop, each where it belongs.
    const QString shownWhole[] = {
        QStringLiteral("Show database in file manager"),
        QStringLiteral("On this computer"),
        QStringLiteral("Local database. Bodies are AES-GCM; titles, colours, and dates stay plaintext so the pill "
                       "can render."),
        QStringLiteral("These are Pindory’s fixed global hotkeys. They work while another app is focused — no "
                       "extra permission needed."),
        QStringLiteral("Open Pindory when you log in. The pill appears on the docked edge — there is no taskbar "
                       "entry."),
        QStringLiteral("Show name in the panel"),
        QStringLiteral("This preview is distributed before our packages are ready. The install guide shows how to "
                       "add Pindory to your desktop’s menu and start-up. Future launches work normally."),
        QStringLiteral("Notes live in a local database on this computer. Bodies are encrypted with AES-GCM; the key "
                       "stays in your login keyring. Notes never leave your computer. There is no taskbar entry; "
                       "look for the pill on the screen edge."),
    };
    // Each sentence must equal one whole gathered text, not just a part of one.
    for (const QString& expected : shownWhole) {
        EXPECT_TRUE(texts.contains(expected)) << expected.toStdString();
    }
}

} // namespace
} // namespace pindory::test
