#include "NoteDisplayID.h"

namespace pindory {

// Formats the screen number as eight zero-padded upper-case hex digits, so 255 becomes "000000FF".
QString NoteDisplayID::from(const Screen& screen)
{
    if (!screen.number) {
        return QStringLiteral("0");
    }
    return QStringLiteral("%1").arg(*screen.number, 8, 16, QLatin1Char('0')).toUpper();
}

QString NoteDisplayID::from(const std::optional<Screen>& screen)
{
    return screen ? from(*screen) : QStringLiteral("0");
}

} // namespace pindory
