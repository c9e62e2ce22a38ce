/*
 * Shows a one-time notice at launch and, if the user picks its second button, opens the bundle's
 * download page. showIfNeeded claims the showing through a user-defaults flag, builds the alert
 * text and hands it to a presenter. The presenter's answer then goes to answer. The no-argument
 * overload uses the system workspace and runModal; the template accepts any presenter and
 * workspace.
 */
#include "FirstLaunchNotice.h"

#include "BundleInfo.h"
#include "DesktopWorkspace.h"
#include "UserDefaults.h"
#include "Workspace.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace pindory {

FirstLaunchNotice::Alert FirstLaunchNotice::alert()
{
    return Alert {
        QStringLiteral("Pindory is open"),
        QStringLiteral("This preview is distributed before our packages are ready. The install guide shows how to add "
                       "Pindory to your desktop’s menu and start-up. Future launches work normally."),
        { QStringLiteral("Continue"), QStringLiteral("View Install Guide") },
    };
}

void FirstLaunchNotice::showIfNeeded()
{
    UserDefaults defaults;
    showIfNeeded(defaults, DesktopWorkspace::system(), &FirstLaunchNotice::runModal);
}

bool FirstLaunchNotice::claimShowing(UserDefaults& defaults)
{
    // Inside the test session the flag is neither read nor set.
    if (qEnvironmentVariableIsSet(testSessionVariable())) {
        return false;
    }
    if (defaults.boolForKey(flagKey())) {
        return false;
    }
    // Set before showing, so that a launch ending while the notice is up does
    // not show it again.
    defaults.setBool(flagKey(), true);
    return true;
}

void FirstLaunchNotice::answer(int response, Workspace& workspace)
{
    // Any other answer does nothing, including the 0 that runModal returns when the box closes
    // without a listed button.
    if (response != secondButton) {
        return;
    }
    // StrictMode rejects malformed text, and a URL without a scheme is skipped instead of opened.
    const QUrl page(BundleInfo::current().downloadPage, QUrl::StrictMode);
    if (page.isValid() && !page.scheme().isEmpty()) {
        workspace.openUrl(page);
    }
}

int FirstLaunchNotice::runModal(const Alert& alert)
{
    QMessageBox box;
    // The notice has no title of its own; its window carries the product's name.
    box.setWindowTitle(BundleInfo::current().displayName);
    box.setIcon(QMessageBox::Information);
    box.setText(alert.messageText);
    box.setInformativeText(alert.informativeText);
    QList<QAbstractButton*> buttons;
    for (int i = 0; i < alert.buttons.size(); ++i) {
        QPushButton* button
            = box.addButton(alert.buttons[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::ActionRole);
        if (i == 0) {
            box.setDefaultButton(button);
        }
        buttons.append(button);
    }
    box.exec();
    const qsizetype chosen = buttons.indexOf(box.clickedButton());
    // Maps the clicked button back to firstButton plus its index, e.g. the second gives 1001. A
    // null or unlisted button gives an index of -1 and returns 0.
    return chosen < 0 ? 0 : firstButton + static_cast<int>(chosen);
}

} // namespace pindory
