/*
 * Lists the font families on a thread started at construction.
 */
#include "FontDatabasePreload.h"

#include <QFontDatabase>
#include <QStringList>

namespace pindory {

FontDatabasePreload::FontDatabasePreload()
    : m_reader([] { (void)QFontDatabase::families(); })
{
}

FontDatabasePreload::~FontDatabasePreload()
{
    wait();
}

void FontDatabasePreload::wait()
{
    // After the first join, later calls return at once.
    if (m_reader.joinable()) {
        m_reader.join();
    }
}

} // namespace pindory
