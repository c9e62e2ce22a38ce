#pragma once

#include <thread>

namespace pindory {

// Reads the font database (fontconfig's configuration and the list of every
// installed face) on a helper thread while the launch goes on: the store opens
// and the secret service answers meanwhile, and the first text measured on
// the interface thread, the deck's card titles before its panel maps, then
// finds the database ready. QFontDatabase is thread-safe; what each thread
// loads of a face stays its own, so only the database is read here. Needs the
// application object; the destructor waits for the thread.
class FontDatabasePreload {
public:
    FontDatabasePreload();
    ~FontDatabasePreload();
    FontDatabasePreload(const FontDatabasePreload&) = delete;
    FontDatabasePreload& operator=(const FontDatabasePreload&) = delete;

    // Waits until the database has been read.
    void wait();

private:
    std::thread m_reader;
};

} // namespace pindory
