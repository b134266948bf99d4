// Palette files: import, replace, export, duplicate, the collision map and
// unique names.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <gtest/gtest.h>

#include "ToolLibraryHarness.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"
#include "tools/RvPaletteWrapper.h"
#include "tools/RvUserPalettesModel.h"
#include "tools/ToolPaths.h"

using rv::test::MessageCapture;
using rv::test::ToolLibraryHarness;
using namespace rv::test::builtIn;

namespace {

// Runs palette operations through the library's own calls against real files and a started
// harness. A typical test writes a palette file with paletteFile(), imports it, then reads the
// result back through lastUserPalette() and checks the stored file at userFile(). Names and UUIDs
// carry most of the checks: they show whether a call made a new palette, changed one in place or
// left everything alone. The library pointer only borrows what the harness owns, so it is valid no
// longer than the harness's library.
class ToolLibraryPalettes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        harness.start();
        library = harness.library.get();
        // Tests also write here with QFile, which does not create missing parent folders.
        QDir().mkpath(folder());
    }

    static QString folder() { return QDir::tempPath() + QStringLiteral("/palettes"); }
    // A palette file named `fileName` holding a palette `name` with a new UUID.
    static QString paletteFile(const char *fileName, const QString &name, QUuid *uuid = nullptr)
    {
        rv::tools::RvPaletteWrapper palette;
        palette.setName(name);
        palette.setRealWidthMM(120.f);
        palette.addLocation(10.f, 20.f);
        if (uuid)
            *uuid = palette.uuid();
        const QString path = folder() + QLatin1Char('/') + QLatin1String(fileName);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void.
        // A failed save is recorded and the path is still returned.
        EXPECT_TRUE(palette.saveToDisk(path, false));
        return path;
    }
    static QString userFile(const QUuid &uuid)
    {
        // User palettes are stored under their UUID without braces, so {ab…} is looked for as
        // ab….json.
        return rv::tools::ToolPaths::userPalettesFolder() + QLatin1Char('/')
            + uuid.toString(QUuid::WithoutBraces) + QStringLiteral(".json");
    }
    rv::tools::RvUserPalettesModel *users() const { return library->userPalettesModel(); }
    rv::tools::RvPaletteWrapper *lastUserPalette() const
    {
        // Relies on new palettes being appended: right after an import or an addPalette() the last
        // row is the new one.
        return users()->getPaletteAt(users()->rowCount() - 1);
    }
    void addUserPalette(const QString &name)
    {
        auto *palette = new rv::tools::RvPaletteWrapper;
        palette->setName(name);
        users()->addPalette(palette);
    }

    ToolLibraryHarness harness {rv::settings::Machine::Canvero1824};
    rv::tools::RvToolLibrary *library = nullptr;
};

TEST_F(ToolLibraryPalettes, UniqueNames)
{
    // These names set up the cases below. "B(7)" has no blank before its number, "C (99999999999)"
    // exceeds a 32-bit integer, and "aXb (5)" would match "a.b" if the dot were read as a
    // regular-expression wildcard.
    addUserPalette(QStringLiteral("B"));
    addUserPalette(QStringLiteral("B (2)"));
    addUserPalette(QStringLiteral("B(7)"));
    addUserPalette(QStringLiteral("C"));
    addUserPalette(QStringLiteral("C (99999999999)"));
    addUserPalette(QStringLiteral("D (3)"));
    addUserPalette(QStringLiteral("a.b"));
    addUserPalette(QStringLiteral("aXb (5)"));
    // The new number is one above the highest in use, not the first gap: B has 2 and 7, so it gets
    // 8. The oversized number on C is not counted, giving 1. "D" comes back unchanged because only
    // "D (3)" exists. Blanks around a name are trimmed, and an empty result becomes "Palette". "No
    // Palette" was not added above, yet it counts as taken.
    const struct
    {
        const char *base;
        const char *expected;
    } cases[] = {
        {"B", "B (8)"},
        {"  B ", "B (8)"},
        {"", "Palette"},
        {"   ", "Palette"},
        {"C", "C (1)"},
        {"D", "D"},
        {"a.b", "a.b (1)"},
        {"No Palette", "No Palette (1)"},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(
            library->generateUniquePaletteName(QLatin1String(entry.base)), QLatin1String(entry.expected))
            << entry.base;
}

TEST_F(ToolLibraryPalettes, ImportWritesAUserPaletteFile)
{
    // The folder must be missing at first, so that the import is shown to create it as well as the
    // file.
    ASSERT_FALSE(QDir(rv::tools::ToolPaths::userPalettesFolder()).exists());
    QUuid uuid;
    const QString file = paletteFile("new.json", QStringLiteral("Fresh"), &uuid);
    EXPECT_FALSE(library->checkPaletteImportCollision(file).value(QStringLiteral("collision")).toBool());
    ASSERT_TRUE(library->importPaletteFromFile(file));
    rv::tools::RvPaletteWrapper *imported = lastUserPalette();
    EXPECT_EQ(imported->uuid(), uuid);
    EXPECT_EQ(imported->name(), QStringLiteral("Fresh"));
    EXPECT_TRUE(QFile::exists(userFile(uuid)));
    // The combined model must hand out the same object as the user model, not a second copy.
    EXPECT_EQ(library->combinedPaletteModel()->findPaletteByUuid(uuid), imported);

    // The same file now collides, because the first import kept the UUID stored in it.
    const QVariantMap collision = library->checkPaletteImportCollision(file);
    EXPECT_EQ(collision,
        (QVariantMap {{QStringLiteral("collision"), true},
            {QStringLiteral("existingName"), QStringLiteral("Fresh")},
            {QStringLiteral("existingIsReadOnly"), false}}));
    // On a collision the plain import adds a copy instead of failing: it gets a new UUID, a file
    // of its own and the next free name, so "Fresh" becomes "Fresh (1)".
    ASSERT_TRUE(library->importPaletteFromFile(file));
    EXPECT_NE(lastUserPalette()->uuid(), uuid);
    EXPECT_EQ(lastUserPalette()->name(), QStringLiteral("Fresh (1)"));
    EXPECT_TRUE(QFile::exists(userFile(lastUserPalette()->uuid())));
}

TEST_F(ToolLibraryPalettes, ACopyTrimsItsNameAndAPlainImportKeepsIt)
{
    QUuid uuid;
    const QString file = paletteFile("blanks.json", QStringLiteral("  Spaced  "), &uuid);
    // With false the call makes a copy even though nothing collides, hence the new UUID. The name
    // goes through trimming and stays without a number, as no other palette is called "Spaced".
    ASSERT_TRUE(library->importPaletteFromFileWithOverwrite(file, false));
    EXPECT_EQ(lastUserPalette()->name(), QStringLiteral("Spaced"));
    EXPECT_NE(lastUserPalette()->uuid(), uuid);

    const QString other = paletteFile("blanks2.json", QStringLiteral("  Other  "));
    // Without a collision the name is taken from the file as it is, blanks included.
    ASSERT_TRUE(library->importPaletteFromFile(other));
    EXPECT_EQ(lastUserPalette()->name(), QStringLiteral("  Other  "));
}

TEST_F(ToolLibraryPalettes, ReplacingKeepsIdentityAndRestoresOnFailure)
{
    QUuid uuid;
    const QString file = paletteFile("mine.json", QStringLiteral("Mine"), &uuid);
    ASSERT_TRUE(library->importPaletteFromFile(file));
    rv::tools::RvPaletteWrapper *existing = lastUserPalette();
    const QString source = existing->sourcePath();
    // A second palette already holds the name that the replacement brings. If replacing made names
    // unique, the result would be "Taken (1)".
    addUserPalette(QStringLiteral("Taken"));

    rv::tools::RvPaletteWrapper changed;
    // Loading the exported file first keeps its UUID, which is how the overwrite finds the palette
    // to replace.
    changed.loadFromDisk(file);
    changed.setName(QStringLiteral("Taken"));
    changed.setRealWidthMM(300.f);
    ASSERT_TRUE(changed.saveToDisk(file, false));
    ASSERT_TRUE(library->importPaletteFromFileWithOverwrite(file, true));
    // The existing object is updated in place, so pointers to it stay valid. Its source path
    // remains the user's own file, not the file imported from.
    EXPECT_EQ(existing->name(), QStringLiteral("Taken"));
    EXPECT_FLOAT_EQ(existing->realWidthMM(), 300.f);
    EXPECT_EQ(existing->uuid(), uuid);
    EXPECT_EQ(existing->sourcePath(), source);

    // A folder in place of the palette file makes the save fail.
    changed.setName(QStringLiteral("Lost"));
    ASSERT_TRUE(changed.saveToDisk(file, false));
    QFile::remove(source);
    ASSERT_TRUE(QDir().mkpath(source));
    MessageCapture messages;
    EXPECT_FALSE(library->importPaletteFromFileWithOverwrite(file, true));
    // The file said "Lost", so the old name shows that the palette in memory was rolled back after
    // the failed save.
    EXPECT_EQ(existing->name(), QStringLiteral("Taken"));
    EXPECT_TRUE(messages.contains(QStringLiteral("Import Palette: Couldn't save \"%1\"").arg(source)));
}

TEST_F(ToolLibraryPalettes, BuiltInPalettesAreNeverReplacedButExportAndDuplicate)
{
    rv::tools::RvPaletteWrapper *builtIn
        = library->combinedPaletteModel()->findPaletteByUuid(QUuid::fromString(k8Pan));
    ASSERT_TRUE(builtIn);
    ASSERT_TRUE(builtIn->isReadOnly());
    const QString exported = folder() + QStringLiteral("/8pan.json");
    const QString source = builtIn->sourcePath();
    ASSERT_TRUE(library->exportPaletteToFile(builtIn, exported));
    // Exporting writes a copy elsewhere and must not move the palette's own source path to it.
    EXPECT_EQ(builtIn->sourcePath(), source);
    rv::tools::RvPaletteWrapper reread;
    ASSERT_TRUE(reread.loadFromDisk(exported));
    // The export keeps the UUID, so importing it again collides with the built-in palette, as
    // checked next.
    EXPECT_EQ(reread.uuid(), builtIn->uuid());
    EXPECT_EQ(reread.name(), builtIn->name());

    EXPECT_TRUE(
        library->checkPaletteImportCollision(exported).value(QStringLiteral("existingIsReadOnly")).toBool());
    const int rows = users()->rowCount();
    MessageCapture messages;
    // Overwriting searches the user palettes only. It fails here and does not fall back to adding
    // a copy, so the row count stays the same.
    EXPECT_FALSE(library->importPaletteFromFileWithOverwrite(exported, true));
    EXPECT_TRUE(messages.contains(
        QStringLiteral("importPaletteFromFileWithOverwrite: no user palette found with UUID")));
    EXPECT_EQ(users()->rowCount(), rows);

    rv::tools::RvPaletteWrapper *first = library->duplicatePalette(builtIn);
    rv::tools::RvPaletteWrapper *second = library->duplicatePalette(builtIn);
    ASSERT_TRUE(first && second);
    // " (Copy)" is added first and the result is then made unique: "8 Pan (Copy)", then "8 Pan
    // (Copy) (1)".
    EXPECT_EQ(first->name(), builtIn->name() + QStringLiteral(" (Copy)"));
    EXPECT_EQ(second->name(), builtIn->name() + QStringLiteral(" (Copy) (1)"));
    EXPECT_NE(first->uuid(), second->uuid());
    EXPECT_FALSE(first->isReadOnly());
    EXPECT_TRUE(QFile::exists(userFile(first->uuid())));
    EXPECT_TRUE(QFile::exists(userFile(second->uuid())));
    EXPECT_FALSE(library->duplicatePalette(nullptr));
}

TEST_F(ToolLibraryPalettes, CollisionMapsOfOddFiles)
{
    const QString odd = folder() + QStringLiteral("/odd.json");
    const QString none = folder() + QStringLiteral("/none.json");
    for (const auto &[path, object] :
        {std::pair {odd, QJsonObject {{QStringLiteral("uuid"), QStringLiteral("nope")}}},
            std::pair {none, QJsonObject {{QStringLiteral("name"), QStringLiteral("x")}}}}) {
        // Declared inside the loop, so each file is flushed and closed before the checks read it.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(object).toJson());
    }
    // Text that is no UUID parses to a null QUuid. The check reports that as a collision with "No
    // Palette", which is not read-only.
    EXPECT_EQ(library->checkPaletteImportCollision(odd),
        (QVariantMap {{QStringLiteral("collision"), true},
            {QStringLiteral("existingName"), QStringLiteral("No Palette")},
            {QStringLiteral("existingIsReadOnly"), false}}));
    // A file without a UUID entry, like a file that does not exist, counts as no collision.
    EXPECT_FALSE(library->checkPaletteImportCollision(none).value(QStringLiteral("collision")).toBool());
    EXPECT_FALSE(library->checkPaletteImportCollision(folder() + QStringLiteral("/missing.json"))
                     .value(QStringLiteral("collision"))
                     .toBool());
}

}  // namespace
