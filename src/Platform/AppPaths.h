#pragma once

#include <QString>

#include <stdexcept>

namespace pindory {

// A file-system failure of the platform layer (a folder that cannot be found or made).
class PlatformFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the application keeps its files, following the XDG base directories.
class AppPaths {
public:
    // $XDG_DATA_HOME, else ~/.local/share; created when missing.
    // Throws PlatformFileError when it cannot be found or created.
    static QString applicationSupportDirectory();
    // $XDG_CONFIG_HOME, else ~/.config (not created).
    static QString configDirectory();
};

} // namespace pindory
