/*
 * Checks how NoteBodyFont::make turns a face name and a pixel size into a QFont. The four system
 * names resolve to the general system family, a rounded face, a serif family and a fixed-pitch
 * family. An installed family name resolves to itself, and an unknown name falls back to the
 * system family. Every case also checks that the requested pixel size passes through unchanged.
 */
#include "NoteBodyFont.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

namespace pindory {
namespace {

QString systemFamily()
{
    // QFontInfo reports the family the font actually matched, not the one requested, so every
    // comparison here is between resolved names.
    return QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
}

TEST(NoteBodyFontTest, SystemFacesAndTheirFallbacks)
{
    const QFont system = NoteBodyFont::make(QStringLiteral("system"), 14);
    EXPECT_EQ(QFontInfo(system).family(), systemFamily());
    EXPECT_EQ(system.pixelSize(), 14);
    // Only the plain system face is checked for Normal weight.
    EXPECT_EQ(system.weight(), QFont::Normal);

    // The rounded face that bootstrap installs, not the plain system font.
    const QFont rounded = NoteBodyFont::make(QStringLiteral("system-rounded"), 12);
    EXPECT_EQ(QFontInfo(rounded).family(), QStringLiteral("Quicksand"));
    EXPECT_NE(QFontInfo(rounded).family(), systemFamily());
    EXPECT_EQ(rounded.pixelSize(), 12);

    const QFont serif = NoteBodyFont::make(QStringLiteral("system-serif"), 14);
    EXPECT_NE(QFontInfo(serif).family(), systemFamily());
    // On failure the resolved family is streamed into the message, so the machine's actual serif
    // match is visible.
    EXPECT_TRUE(QFontInfo(serif).family().contains(QStringLiteral("Serif"))) << QFontInfo(serif).family().toStdString();
    EXPECT_EQ(serif.pixelSize(), 14);

    const QFont mono = NoteBodyFont::make(QStringLiteral("system-monospaced"), 18);
    EXPECT_TRUE(QFontInfo(mono).fixedPitch());
    EXPECT_EQ(mono.pixelSize(), 18);
}

TEST(NoteBodyFontTest, InstalledFontsByNameAndUnknownNames)
{
    const QFont dejaVu = NoteBodyFont::make(QStringLiteral("DejaVu Sans"), 24);
    EXPECT_EQ(QFontInfo(dejaVu).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(dejaVu.pixelSize(), 24);

    const QFont unknown = NoteBodyFont::make(QStringLiteral("No Such Face 12345"), 10);
    // The unknown name resolves to the same family as the system face, yet the size still applies.
    EXPECT_EQ(QFontInfo(unknown).family(), systemFamily());
    EXPECT_EQ(unknown.pixelSize(), 10);
}

} // namespace
} // namespace pindory
