#pragma once

#include <QString>

namespace pindory {

// The application's few user-level flags, kept apart from the note database
// in an INI file under the XDG config directory. Each write replaces the file
// whole (written to a temporary file, then renamed).
class UserDefaults {
public:
    // <config directory>/Pindory/<bundle identifier>.conf
    static QString standardPath();

    explicit UserDefaults(QString filePath = standardPath());

    // False when the key is missing or not a boolean.
    bool boolForKey(const QString& key) const;
    // False when the file could not be written.
    bool setBool(const QString& key, bool value);

    QString filePath() const { return m_filePath; }

private:
    QString m_filePath;
};

} // namespace pindory
