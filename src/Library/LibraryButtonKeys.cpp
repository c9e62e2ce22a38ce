/*
 * Clicks the button on a Return or Enter press that carries no modifier other than the keypad
 * flag, and returns true so the event is consumed; a null button or any other event gives false.
 */
#include "LibraryButtonKeys.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace pindory {

bool LibraryButtonKeys::press(QAbstractButton* button, const QEvent* event)
{
    if (!button || event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!plain || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)) {
        return false;
    }
    button->click();
    return true;
}

} // namespace pindory
