/*
 * Exercises the palette list models: the defaults chosen by machine number, the user's own read
 * from a folder of JSON files, and the proxy that shows both as one list. Folder tests write small
 * files into a temporary directory, load them, then check rows, logged messages and what remains
 * on disk. Others build palettes in memory and check roles, lookups, change signals and ownership.
 * Expected rows come from shared name lists, so the order in which sources are added and files are
 * read is part of what is tested.
 */
#include <QAbstractListModel>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "rvtest/MessageCapture.h"
#include "rvtest/TestFiles.h"
#include "tools/RvColor.h"
#include "tools/RvCombinedPaletteProxyModel.h"
#include "tools/RvDefaultPalettesModel.h"
#include "tools/RvPaletteLocationsModel.h"
#include "tools/RvPaletteWrapper.h"
#include "tools/RvUserPalettesModel.h"

using rv::test::MessageCapture;

namespace {

// Written out as numbers, so a renumbered role fails here; Qt::UserRole is 256, making these the
// first three custom roles.
constexpr int kNameRole = 257;
constexpr int kPaletteRole = 258;
constexpr int kIsDefaultRole = 259;

// The colour space goes in unquoted and so reads as a JSON number; "7" gives a file that parses
// but that the loader refuses. The three-argument arg() fills the markers in one pass, so a
// percent sign in a name is not expanded again.
QString userFile(const QString &name, const QString &uuid, const QString &colorSpace = "0")
{
    return QStringLiteral(R"({"name": "%1", "uuid": "%2", "palette": {"locations": [
                              {"x": 1, "y": 2, "color": {"a": 0, "b": 0, "c": 0, "alpha": 0, "space": %3}}]}})")
        .arg(name, uuid, colorSpace);
}

// Passes no role, so it reads the display role, as a plain view would.
QStringList rowNames(const QAbstractItemModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.data(model.index(row, 0)).toString());
    return names;
}

// The tool library's arrangement: default palettes first, then the user's.
struct PaletteLists
{
    PaletteLists()
    {
        combined.addPaletteSourceModel(&defaults);
        combined.addPaletteSourceModel(&user);
    }
    // The sources are declared before the proxy, so they are destroyed after it and the proxy
    // never outlives a model it was given.
    rv::tools::RvDefaultPalettesModel defaults;
    rv::tools::RvUserPalettesModel user;
    rv::tools::RvCombinedPaletteProxyModel combined;
};

// One row that answers the display role and the name role differently.
class TwoFacedModel : public QAbstractListModel
{
public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : 1;
    }
    QVariant data(const QModelIndex &, int role) const override
    {
        return role == kNameRole ? QStringLiteral("name role") : QStringLiteral("display text");
    }
};

// deleteLater() only posts an event, and no event loop runs inside these tests. The null receiver
// delivers the pending deletions for objects in general, not for one chosen palette.
void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

const QStringList kBuiltIn {"No Palette", "8 Pan", "12 Pan / Crayola", "16 Pan"};
// Order ignoring case; a case-sensitive sort would put "b" after "C".
const QStringList kUserRows {"A", "b", "C"};
const QStringList kDuals {"16 Pan XL (Dual 8)", "24 Pan (Dual 12)", "32 Pan (Dual 16)"};

}  // namespace

// Loads for one machine, then switches to others on the same models, so rows must be both added
// and taken away while the proxy is attached. The folder also holds an upper-case extension, which
// counts as a palette file, and a text file, which doesn't.
TEST(PaletteModels, CombinedRowsFollowTheMachineAndTheUserFolder)
{
    QTemporaryDir dir;
    rv::test::writeFileBytes(
        dir.filePath("b.json"), userFile("b", "{b0000000-0000-0000-0000-000000000000}").toUtf8());
    rv::test::writeFileBytes(
        dir.filePath("A.json"), userFile("A", "{a0000000-0000-0000-0000-000000000000}").toUtf8());
    rv::test::writeFileBytes(
        dir.filePath("C.JSON"), userFile("C", "{c0000000-0000-0000-0000-000000000000}").toUtf8());
    rv::test::writeFileBytes(dir.filePath("notes.txt"), "not a palette");
    PaletteLists lists;
    lists.defaults.loadMachinePalettes(2);
    lists.user.loadUserPalettes(dir.path());
    EXPECT_EQ(rowNames(lists.combined), kBuiltIn + kDuals + kUserRows);

    QList<int> removedRows;
    QObject::connect(&lists.combined, &QAbstractItemModel::rowsAboutToBeRemoved,
        [&](const QModelIndex &, int first, int) { removedRows.append(first); });
    // Seven default rows shrink to four. The duals sit at rows 4 to 6 and go from the last one up,
    // so an earlier removal doesn't shift the row number of a later one. The user's rows behind
    // them stay.
    lists.defaults.loadMachinePalettes(7);
    EXPECT_EQ(removedRows, (QList<int> {6, 5, 4}));
    EXPECT_EQ(rowNames(lists.combined), kBuiltIn + kUserRows);

    lists.defaults.loadMachinePalettes(1);
    EXPECT_EQ(rowNames(lists.combined), kBuiltIn + kDuals + kUserRows);
    // 0 has to drop the duals that machine 1 brought in; 12 then starts from four rows and must
    // add none.
    for (int machine : {0, 12}) {
        lists.defaults.loadMachinePalettes(machine);
        EXPECT_EQ(lists.defaults.rowCount(), 4);
    }
}

TEST(PaletteModels, BuiltInPalettesMatchTheirTable)
{
    rv::tools::RvDefaultPalettesModel defaults;
    defaults.loadMachinePalettes(3);
    struct Row
    {
        const char *uuid;
        int wells;
        float realHeight;
        const char *svgFile;
    };
    // A dual has twice the wells and height of its single form, 8 and 225 becoming 16 and 450, and
    // names no SVG file. The first row is the empty palette, with no wells and no size.
    const Row rows[] = {
        {"{00000000-0000-0000-0000-000000000000}", 0, 0, ""},
        {"{00000404-0000-0000-0000-000000000001}", 8, 225, "images/aquellon_rvsvg_4x4.svg"},
        {"{00000804-0000-0000-0000-000000000001}", 12, 225, "images/aquellon_rvsvg_4x8.svg"},
        {"{00000808-0000-0000-0000-000000000001}", 16, 225, "images/aquellon_rvsvg_8x8.svg"},
        {"{00000404-0000-0000-0000-000000000002}", 16, 450, ""},
        {"{00000804-0000-0000-0000-000000000002}", 24, 450, ""},
        {"{00000808-0000-0000-0000-000000000002}", 32, 450, ""},
    };
    // Stops the test on a wrong count, since the loop below dereferences the palette of each of
    // the seven rows.
    ASSERT_EQ(defaults.rowCount(), 7);
    for (int row = 0; row < 7; ++row) {
        SCOPED_TRACE(row);
        const rv::tools::RvPaletteWrapper *palette = defaults.getPaletteAt(row);
        EXPECT_EQ(palette->uuid(), QUuid::fromString(QString::fromLatin1(rows[row].uuid)));
        EXPECT_EQ(palette->locationCount(), rows[row].wells);
        EXPECT_EQ(palette->realHeightMM(), rows[row].realHeight);
        EXPECT_EQ(palette->realWidthMM(), row == 0 ? 0.0f : 80.0f);
        EXPECT_EQ(palette->svgFile(), QString::fromLatin1(rows[row].svgFile));
        // The empty palette is the exception in both flags: writable and project-local, where the
        // other six are read-only and not project-local.
        EXPECT_EQ(palette->isReadOnly(), row != 0);
        EXPECT_EQ(palette->isProjectLocal(), row == 0);
    }
    // Dual 8: wells 9-16 are wells 1-8 moved by 231 in y.
    const rv::tools::RvPaletteWrapper *dual = defaults.getPaletteAt(4);
    // Location indexes start at 0, so 8 is well 9: y 245 less 231 puts well 1 at 14. Likewise 15
    // is well 16, and 411 less 231 puts well 8 at 180.
    EXPECT_EQ(dual->getLocationX(8), 9.5f);
    EXPECT_EQ(dual->getLocationY(8), 245.0f);
    EXPECT_EQ(dual->getLocationX(15), 48.5f);
    EXPECT_EQ(dual->getLocationY(15), 411.0f);
    // Crayola: wells 1-8 coloured, opaque; the rest default.
    const rv::tools::RvPaletteWrapper *crayola = defaults.getPaletteAt(2);
    const rv::tools::RvColor *well6 = crayola->getLocationColor(5);
    EXPECT_EQ(well6->a(), 31.0f);
    EXPECT_EQ(well6->b(), 117.0f);
    EXPECT_EQ(well6->c(), 254.0f);
    EXPECT_EQ(well6->alpha(), 255.0f);
    // Index 8 is well 9, the first one without a colour; alpha 0 marks the default.
    EXPECT_EQ(crayola->getLocationColor(8)->alpha(), 0.0f);
    EXPECT_EQ(crayola->getLocationY(7), 195.0f);
    EXPECT_EQ(crayola->getLocationY(11), 180.0f);
}

// No machine is loaded, so the defaults hold just their four built-in rows and the first user
// palette lands on combined row 4.
TEST(PaletteModels, RolesAndLookups)
{
    PaletteLists lists;
    const QHash<int, QByteArray> roles {
        {kNameRole, "name"}, {kPaletteRole, "palette"}, {kIsDefaultRole, "isDefault"}};
    EXPECT_EQ(lists.defaults.roleNames(), roles);
    EXPECT_EQ(lists.user.roleNames(), roles);
    EXPECT_EQ(lists.combined.roleNames(), roles);

    auto *mine = new rv::tools::RvPaletteWrapper;
    mine->setName("Mine");
    mine->setUuid(QUuid());  // as from a file whose "uuid" was not a UUID
    lists.user.addPalette(mine);
    lists.user.addPalette(nullptr);
    // The model becomes the Qt parent and so owns the palette; the test must not delete it.
    EXPECT_EQ(mine->parent(), &lists.user);

    const QModelIndex last = lists.combined.index(4, 0);
    EXPECT_EQ(lists.combined.data(last, kNameRole).toString(), "Mine");
    EXPECT_EQ(lists.combined.data(last, kPaletteRole).value<rv::tools::RvPaletteWrapper *>(), mine);
    EXPECT_FALSE(lists.combined.data(last, kIsDefaultRole).toBool());
    EXPECT_TRUE(lists.combined.data(lists.combined.index(1, 0), kIsDefaultRole).toBool());
    EXPECT_FALSE(lists.defaults.data(lists.defaults.index(9, 0), kNameRole).isValid());

    // Both "No Palette" and "Mine" carry the null UUID. The lookup returns the first match in
    // combined order, so row 0 wins over row 4.
    EXPECT_EQ(lists.combined.findPaletteByUuid(QUuid())->name(), "No Palette");
    EXPECT_EQ(lists.combined.findPaletteIndexByUuid(QUuid()), 0);
    // Given without braces, which QUuid::fromString also accepts.
    const QUuid crayola = QUuid::fromString(QStringLiteral("00000804-0000-0000-0000-000000000001"));
    EXPECT_EQ(lists.combined.findPaletteIndexByUuid(crayola), 2);
    EXPECT_EQ(lists.combined.findPaletteByUuid(QUuid::createUuid()), nullptr);
    EXPECT_EQ(lists.combined.findPaletteIndexByUuid(QUuid::createUuid()), -1);
    EXPECT_EQ(lists.combined.paletteAt(4), mine);
    EXPECT_EQ(lists.combined.paletteAt(-1), nullptr);
    EXPECT_EQ(lists.combined.paletteAt(lists.combined.rowCount()), nullptr);
    EXPECT_EQ(lists.user.getPaletteAt(1), nullptr);
}

// The source gives different text for the two roles, so the result shows which one the proxy
// passed on. A model whose two answers agree couldn't tell them apart.
TEST(PaletteModels, ProxyAsksTheNameRoleForDisplay)
{
    TwoFacedModel source;
    rv::tools::RvCombinedPaletteProxyModel combined;
    combined.addPaletteSourceModel(&source);
    combined.addPaletteSourceModel(nullptr);
    EXPECT_EQ(combined.data(combined.index(0, 0)).toString(), "name role");
    EXPECT_FALSE(combined.data(QModelIndex()).isValid());
    combined.removePaletteSourceModel(&source);
    // Zero rows also shows that the null source added above contributes none.
    EXPECT_EQ(combined.rowCount(), 0);
}

TEST(PaletteModels, RenamingAUserPaletteRefreshesItsRow)
{
    rv::tools::RvUserPalettesModel user;
    user.addPalette(new rv::tools::RvPaletteWrapper);
    auto *second = new rv::tools::RvPaletteWrapper;
    user.addPalette(second);
    // Attached after both palettes are in, so it records only what the rename causes.
    QSignalSpy changed(&user, &QAbstractItemModel::dataChanged);
    second->setName("Renamed");
    ASSERT_EQ(changed.count(), 1);
    // The signal's arguments are top-left index, bottom-right index and roles. Row 1 shows that
    // the model finds the renamed palette's own row; the role list is compared in order, name role
    // first.
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changed[0][2].value<QList<int>>(), (QList<int> {kNameRole, Qt::DisplayRole}));
}

// Two files fail in different ways: one has an unsupported colour space, the other is valid JSON
// with no palette block. Neither may stop the good file after them from loading.
TEST(PaletteModels, BadUserFilesAreSkippedAndStayOnDisk)
{
    QTemporaryDir dir;
    const QString badColour = dir.filePath("a.json");
    const QString notPalette = dir.filePath("b.json");
    rv::test::writeFileBytes(
        badColour, userFile("Bad", "{a0000000-0000-0000-0000-000000000000}", "7").toUtf8());
    rv::test::writeFileBytes(notPalette, R"({"name": "Nothing"})");
    rv::test::writeFileBytes(
        dir.filePath("c.json"), userFile("Good", "{c0000000-0000-0000-0000-000000000000}").toUtf8());
    rv::tools::RvUserPalettesModel user;
    MessageCapture messages;
    user.loadUserPalettes(dir.path());
    EXPECT_EQ(rowNames(user), QStringList {"Good"});
    EXPECT_TRUE(messages.contains("rivvel.tools:   Failed to load palette from: \"" + badColour + "\""));
    EXPECT_TRUE(messages.contains("Not a palette file (no palette block): \"" + notPalette + "\""));
    EXPECT_TRUE(messages.contains("  Failed to load palette from: \"" + notPalette + "\""));
    EXPECT_TRUE(QFile::exists(badColour));
    EXPECT_TRUE(QFile::exists(notPalette));

    rv::tools::RvUserPalettesModel missingFolder;
    missingFolder.loadUserPalettes(dir.filePath("absent"));
    EXPECT_EQ(missingFolder.rowCount(), 0);
    // The folder is remembered even though it doesn't exist and gives no rows.
    EXPECT_EQ(missingFolder.directory(), dir.filePath("absent"));
}

// Removal looks for a file named after the palette's UUID without braces, not for the file it was
// read from. A palette loaded from a file with some other name therefore leaves the list while its
// file stays, and no message is logged.
TEST(PaletteModels, RemovingAUserPaletteDeletesItsFile)
{
    QTemporaryDir dir;
    const QString named = dir.filePath("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee.json");
    const QString handCopied = dir.filePath("copied by hand.json");
    rv::test::writeFileBytes(named, userFile("Named", "{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}").toUtf8());
    rv::test::writeFileBytes(
        handCopied, userFile("Copied", "{12345678-bbbb-cccc-dddd-eeeeeeeeeeee}").toUtf8());
    rv::tools::RvUserPalettesModel user;
    user.loadUserPalettes(dir.path());
    // Rows follow the file names, "aaaaaaaa..." before "copied by hand"; sorted by palette name,
    // "Copied" would come first.
    ASSERT_EQ(rowNames(user), (QStringList {"Named", "Copied"}));

    QPointer<rv::tools::RvPaletteWrapper> removed = user.getPaletteAt(0);
    MessageCapture messages;
    user.removePalette(0);
    EXPECT_FALSE(QFile::exists(named));
    user.removePalette(0);  // no file of its UUID's name: nothing to delete
    EXPECT_TRUE(QFile::exists(handCopied));
    EXPECT_TRUE(messages.lines().isEmpty());
    EXPECT_EQ(user.rowCount(), 0);
    // A QPointer turns null when its object dies. Still set here, it shows that removal defers the
    // deletion, so pointers held elsewhere stay valid until deferred deletes are processed.
    EXPECT_TRUE(removed);
    processDeferredDeletes();
    EXPECT_FALSE(removed);
}

// Loading keeps both palettes although their UUIDs are equal. The UUID-named file sorts first, so
// row 0 is the one read from it, yet removing that row must keep the file while the copy still
// uses the UUID.
TEST(PaletteModels, FileSharedByAnotherListedPaletteIsKept)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee.json");
    const QString text = userFile("Twin", "{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}");
    rv::test::writeFileBytes(file, text.toUtf8());
    rv::test::writeFileBytes(dir.filePath("copy.json"), text.toUtf8());
    rv::tools::RvUserPalettesModel user;
    user.loadUserPalettes(dir.path());
    ASSERT_EQ(user.rowCount(), 2);
    MessageCapture messages;
    user.removePalette(0);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(messages.contains("another listed palette has the UUID"));
    user.removePalette(0);  // the last holder of the UUID: now the file goes
    EXPECT_FALSE(QFile::exists(file));
}

// With no folder loaded there is nowhere to look for a file, so removal warns but still drops the
// row. A row out of range is ignored without a message.
TEST(PaletteModels, RemovalBeforeLoadingWarnsAndStillRemoves)
{
    rv::tools::RvUserPalettesModel user;
    user.addPalette(new rv::tools::RvPaletteWrapper);
    MessageCapture messages;
    user.removePalette(3);
    EXPECT_TRUE(messages.lines().isEmpty());
    user.removePalette(0);
    EXPECT_TRUE(messages.contains("it will reappear on relaunch"));
    EXPECT_EQ(user.rowCount(), 0);
}

TEST(PaletteModels, SavePaletteWritesAndRecordsTheFile)
{
    QTemporaryDir dir;
    rv::tools::RvUserPalettesModel user;
    user.addPalette(new rv::tools::RvPaletteWrapper);
    const QString path = dir.filePath("saved.json");
    // Only row 0 exists, so row 1 is refused with false.
    EXPECT_FALSE(user.savePalette(1, path));
    EXPECT_TRUE(user.savePalette(0, path));
    EXPECT_EQ(user.getPaletteAt(0)->sourcePath(), path);
}

TEST(PaletteModels, LocationsModelListsTheWells)
{
    rv::tools::RvPaletteWrapper palette;
    palette.addLocation(1, 2);
    palette.addLocation(3.5f, 4);
    palette.addLocation(5, 6);
    rv::tools::RvPaletteLocationsModel *model = palette.locationsModel();
    EXPECT_EQ(model->rowCount(), 3);
    // Role numbers belong to each model: 258 is x here but the palette pointer in the palette
    // lists.
    const QHash<int, QByteArray> roles {{257, "locationIndex"}, {258, "x"}, {259, "y"}, {260, "color"}};
    EXPECT_EQ(model->roleNames(), roles);
    const QModelIndex second = model->index(1, 0);
    // The display text is the zero-based index, so the second well shows "1".
    EXPECT_EQ(model->data(second).toString(), "1");
    EXPECT_EQ(model->data(second, 257).toInt(), 1);
    EXPECT_EQ(model->data(second, 258).toFloat(), 3.5f);
    EXPECT_EQ(model->data(second, 259).toFloat(), 4.0f);
    // Compares pointers: the model hands out the palette's own colour object, not a copy.
    EXPECT_EQ(model->data(second, 260).value<rv::tools::RvColor *>(), palette.getLocationColor(1));
    EXPECT_FALSE(model->data(model->index(3, 0), 257).isValid());

    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    palette.setLocationX(0, 9);
    palette.removeLocation(2);
    // Moving a well and removing one each reset the whole model, so views lose their indexes even
    // when only a coordinate changes.
    EXPECT_EQ(reset.count(), 2);
    EXPECT_EQ(model->rowCount(), 2);
    // A model without a palette is empty rather than an error.
    EXPECT_EQ(rv::tools::RvPaletteLocationsModel().rowCount(), 0);
}
