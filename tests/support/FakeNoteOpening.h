#pragma once

#include "NoteOpening.h"

#include <QList>
#include <QStringList>
#include <QUuid>

namespace pindory::test {

// Records every request made of the shell, in order ("openNote <id>",
// "createAndOpenNote <screen name>", "openAllNotes", "openArchive", "openSettings",
// "requestQuit").
class FakeNoteOpening : public NoteOpening {
public:
    using NoteOpening::NoteOpening;

    void openNote(const QUuid& id) override
    {
        calls.append(QStringLiteral("openNote ") + id.toString(QUuid::WithoutBraces));
    }
    void createAndOpenNote(const Screen& screen) override
    {
        calls.append(QStringLiteral("createAndOpenNote ") + screen.name);
    }
    void openAllNotes() override { calls.append(QStringLiteral("openAllNotes")); }
    void openArchive() override { calls.append(QStringLiteral("openArchive")); }
    void openSettings() override { calls.append(QStringLiteral("openSettings")); }
    void requestQuit() override { calls.append(QStringLiteral("requestQuit")); }

    QStringList calls;
};

} // namespace pindory::test
