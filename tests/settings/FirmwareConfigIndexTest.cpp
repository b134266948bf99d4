/*
 * Checks the firmware config index from two sides: the one bundled as a resource is compared with
 * a fixed table, and small index files in a temporary folder show how the parser treats missing,
 * broken or sparse input. The bundled tests share one table, kShipped, which holds the expected
 * order, names and header lines. A change to a bundled config or its index entry therefore has to
 * be matched there. The selection and name tests carry their own expected values.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "rvtest/TestFiles.h"
#include "settings/FirmwareConfigIndex.h"

namespace {

// One expected index entry together with the header of the file it names. The file is a bare name
// to which the tests add the resource folder. The header's name and board are kept apart from
// product and board because the wording differs between index and file.
struct Shipped
{
    const char *key;
    const char *product;
    const char *file;
    const char *meta;
    int machineId;
    int toolhead;
    const char *board;
    const char *headerName;
    const char *headerBoard;
};

// The rows stand in index order, since the listing test compares them by position. Header texts
// are compared byte for byte, so the differing board spellings in the last three rows are
// deliberate. A toolhead of 0 marks a config that is not tied to one toolhead.
const Shipped kShipped[] = {
    {"canvero-1824-multi-pellora-b", "Rivvel Canvero 1824", "Canvero1824.yaml", "B1.2.1", 1, 1, "pellora-b",
        "Canvero 1824", "Tovera Pellora B"},
    {"canvero-1824-multi-pellora-d", "Rivvel Canvero 1824 (Rev D)", "Canvero1824-RevD.yaml", "1.2.1", 1, 1,
        "pellora-d", "Canvero 1824", "Tovera Pellora D"},
    {"canvero-2436-multi-pellora-b", "Rivvel Canvero 2436", "Canvero2436.yaml", "B1.2.1", 2, 1, "pellora-b",
        "Canvero 2436", "Tovera Pellora B"},
    {"canvero-2436-multi-pellora-d", "Rivvel Canvero 2436 (Rev D)", "Canvero2436-RevD.yaml", "1.2.1", 2, 1,
        "pellora-d", "Canvero 2436", "Tovera Pellora D"},
    {"canvero-2472-multi-pellora-b", "Rivvel Canvero Vistara", "CanveroVistara.yaml", "B1.2.0", 3, 1,
        "pellora-b", "Canvero Vistara", "Tovera Pellora B"},
    {"canvero-2472-multi-pellora-d", "Rivvel Canvero Vistara (Rev D)", "CanveroVistara-RevD.yaml", "1.2.0", 3,
        1, "pellora-d", "Canvero Vistara", "Tovera Pellora D"},
    {"ovoline-vimmet-d", "Rivvel Ovoline", "Ovoline.yaml", "1.2.0", 4, 0, "vimmet-d", "Rivvel Ovoline",
        "Tovera Vimmet, Rev D"},
    {"aquellon-vimmet-d", "Rivvel Aquellon", "aqn.yaml", "1.2.0", 11, 0, "vimmet-d", "Aquellon",
        "Tovera Vimmet Rev D"},
    {"scriveno-85-vimmet-d", "Rivvel Scriveno", "Scriveno_Config.yaml", "1.1.1", 8, 0, "vimmet-d",
        "Rivvel Scriveno", "Tovera Vimmet D"},
};

// A file that cannot be opened gives an empty array, which fails the emptiness and header checks
// of the callers.
QByteArray resourceBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(BundledFirmwareConfigs, ResourcesResolveFromTheExecutable)
{
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/firmware/configs/index.json")));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/firmware/configs/Scriveno_Config.yaml")));
    // Only the finished index belongs in the resources, not its .in counterpart.
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/firmware/configs/index.json.in")));
}

TEST(BundledFirmwareConfigs, ListsTheNineReleaseEntriesInOrder)
{
    const rv::settings::BundledFirmwareConfigs &index = rv::settings::bundledFirmwareConfigs();
    // Fatal, because the loop below indexes entries 0 to 8 without a further check.
    ASSERT_EQ(index.entries.size(), 9);
    for (int i = 0; i < 9; ++i) {
        const Shipped &want = kShipped[i];
        const rv::settings::FirmwareConfigEntry &entry = index.entries[i];
        SCOPED_TRACE(want.key);
        EXPECT_EQ(entry.key, QLatin1String(want.key));
        EXPECT_EQ(entry.product, QLatin1String(want.product));
        EXPECT_EQ(entry.path, QLatin1String(":/firmware/configs/") + QLatin1String(want.file));
        EXPECT_EQ(entry.meta, QLatin1String(want.meta));
        EXPECT_EQ(entry.set, QLatin1String("release"));
        EXPECT_EQ(entry.machineId, want.machineId);
        EXPECT_EQ(entry.toolhead, want.toolhead);
        EXPECT_EQ(entry.board, QLatin1String(want.board));
    }
    EXPECT_EQ(&rv::settings::bundledFirmwareConfigs(), &index);  // loaded once
}

// The commit is not taken from a repository here: it must equal the SHA-1 of all config files
// joined in index order. Editing a file or reordering the entries therefore changes it, while each
// entry's SHA-256 depends on its own file alone.
TEST(BundledFirmwareConfigs, DigestsAndCommitMatchTheShippedFiles)
{
    QByteArray allFiles;
    for (const rv::settings::FirmwareConfigEntry &entry : rv::settings::bundledFirmwareConfigs().entries) {
        SCOPED_TRACE(entry.path.toStdString());
        const QByteArray bytes = resourceBytes(entry.path);
        ASSERT_FALSE(bytes.isEmpty());
        // toHex() writes lower-case digits, so the digests in the index have to be lower case as
        // well.
        EXPECT_EQ(entry.sha256,
            QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        allFiles += bytes;
    }
    const QString commit = rv::settings::bundledFirmwareConfigsCommit();
    // A SHA-1 has 20 bytes, hence 40 hex digits. Checking the form first tells a missing or
    // malformed commit from a wrong one.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{40}$")).match(commit).hasMatch())
        << commit.toStdString();
    EXPECT_EQ(
        commit, QString::fromLatin1(QCryptographicHash::hash(allFiles, QCryptographicHash::Sha1).toHex()));
}

TEST(BundledFirmwareConfigs, FilesStartWithTheirHeaderLines)
{
    for (const Shipped &want : kShipped) {
        SCOPED_TRACE(want.file);
        QByteArray header = QByteArray("name: \"") + want.headerName + "\"\nboard: \"" + want.headerBoard
            + "\"\nmeta: \"" + want.meta + "\"\n";
        // Only this file is expected to carry a profile id straight after the meta line; for the
        // others nothing beyond the third line is checked.
        if (QByteArray(want.file) == "Scriveno_Config.yaml")
            header += "profile_id: \"scriveno-85\"\n";
        EXPECT_TRUE(resourceBytes(QLatin1String(":/firmware/configs/") + QLatin1String(want.file))
                        .startsWith(header));
    }
}

TEST(BundledFirmwareConfigs, SelectsByMachineAndToolhead)
{
    struct Case
    {
        int machine;
        int toolhead;
        std::vector<const char *> keys;
    };
    // Toolhead 0 matches from either side: asking for 1/0 finds both configs with toolhead 1, and
    // asking for 4/2 finds the config listed with 0. Two different non-zero toolheads do not
    // match, so 1/2 is empty. Machine 0 is no wildcard and finds nothing.
    const Case cases[] = {
        {1, 1, {"canvero-1824-multi-pellora-b", "canvero-1824-multi-pellora-d"}},
        {1, 0, {"canvero-1824-multi-pellora-b", "canvero-1824-multi-pellora-d"}},
        {1, 2, {}},
        {3, 1, {"canvero-2472-multi-pellora-b", "canvero-2472-multi-pellora-d"}},
        {4, 2, {"ovoline-vimmet-d"}},
        {8, 1, {"scriveno-85-vimmet-d"}},
        {8, 2, {"scriveno-85-vimmet-d"}},
        {11, 1, {"aquellon-vimmet-d"}},
        {9, 1, {}},
        {0, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.machine) + "/" + std::to_string(c.toolhead));
        QStringList keys;
        for (const rv::settings::FirmwareConfigEntry &entry :
            rv::settings::firmwareConfigsFor(c.machine, c.toolhead))
            keys << entry.key;
        QStringList expected;
        for (const char *key : c.keys)
            expected << QLatin1String(key);
        // Comparing whole lists checks the order too: the results keep the order of the index.
        EXPECT_EQ(keys, expected);
    }
    EXPECT_EQ(rv::settings::firmwareConfigsFor(1, 1).first().path,
        QStringLiteral(":/firmware/configs/Canvero1824.yaml"));
    EXPECT_EQ(rv::settings::firmwareConfigsFor(1, 1).last().path,
        QStringLiteral(":/firmware/configs/Canvero1824-RevD.yaml"));
}

TEST(FirmwareConfigNames, ExactCaseSensitiveLookup)
{
    EXPECT_EQ(rv::settings::machineIdFromString(QStringLiteral("Canvero_1824")), 1);
    EXPECT_EQ(rv::settings::machineIdFromString(QStringLiteral("Canvero_2472")), 3);
    // Names are known for machines without a bundled config as well: 7 and 12 do not occur in
    // kShipped.
    EXPECT_EQ(rv::settings::machineIdFromString(QStringLiteral("Kestra_12")), 7);
    EXPECT_EQ(rv::settings::machineIdFromString(QStringLiteral("Umbrine")), 12);
    EXPECT_EQ(rv::settings::machineIdFromString(QStringLiteral("canvero_1824")), 0);
    EXPECT_EQ(rv::settings::machineIdFromString(QStringLiteral("Canvero 1824")), 0);
    EXPECT_EQ(rv::settings::machineIdFromString(QString()), 0);
    EXPECT_EQ(rv::settings::toolheadFromString(QStringLiteral("BeltDriveMulti")), 1);
    EXPECT_EQ(rv::settings::toolheadFromString(QStringLiteral("CamHead")), 2);
    // "any" and an unknown name both give 0, so callers cannot tell a misspelt toolhead from one
    // that matches everything.
    EXPECT_EQ(rv::settings::toolheadFromString(QStringLiteral("any")), 0);
    EXPECT_EQ(rv::settings::toolheadFromString(QStringLiteral("Any")), 0);
    EXPECT_EQ(rv::settings::toolheadFromString(QStringLiteral("camhead")), 0);
}

// Each test gets a fresh folder. The parser is given the folder, not the file, and looks for
// index.json in it, which is why write() uses that name.
class IndexFile : public ::testing::Test
{
protected:
    void write(const QByteArray &json)
    {
        rv::test::writeFileBytes(dir.filePath(QStringLiteral("index.json")), json);
    }
    QString root() const { return dir.path(); }

    QTemporaryDir dir;
};

TEST_F(IndexFile, MissingFileGivesNothingAndLeavesTheCommit)
{
    // A missing file leaves the caller's commit untouched, whereas the next test shows that a file
    // which exists but cannot be used clears it.
    QString commit = QStringLiteral("unchanged");
    EXPECT_TRUE(rv::settings::parseFirmwareConfigIndex(root(), &commit).isEmpty());
    EXPECT_EQ(commit, QStringLiteral("unchanged"));
}

TEST_F(IndexFile, MalformedJsonGivesNothingAndAnEmptyCommit)
{
    // Three ways to be unusable: cut-off JSON, valid JSON with an array at the top, and an empty
    // file.
    for (const QByteArray &json :
        {QByteArray("{\"configs\": ["), QByteArray("[{\"key\": \"a\"}]"), QByteArray()}) {
        SCOPED_TRACE(json.toStdString());
        write(json);
        // Set anew for each input, so that an empty result comes from this call and not from the
        // one before.
        QString commit = QStringLiteral("old");
        EXPECT_TRUE(rv::settings::parseFirmwareConfigIndex(root(), &commit).isEmpty());
        EXPECT_TRUE(commit.isEmpty());
    }
}

TEST_F(IndexFile, UnknownNamesAndMissingMembersKeepTheEntry)
{
    // The first entry has names the lookup does not know, the second lacks key and file. Neither
    // is dropped: unknown names become 0 and missing texts become empty.
    write(R"({"set": "beta", "shared_data_commit": 7, "configs": [
        {"key": "k1", "file": "a.yaml", "machine_id": "Canvero_9999", "toolhead": "LaserHead"},
        {"product": "P", "machine_id": "Ovoline", "toolhead": "CamHead", "sha256": "ab", "meta": "m", "board": "b"}
    ]})");
    QString commit = QStringLiteral("old");
    const QList<rv::settings::FirmwareConfigEntry> entries
        = rv::settings::parseFirmwareConfigIndex(root(), &commit);
    EXPECT_TRUE(commit.isEmpty());  // not a text
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].key, QStringLiteral("k1"));
    EXPECT_EQ(entries[0].path, root() + QStringLiteral("/a.yaml"));
    EXPECT_EQ(entries[0].machineId, 0);
    EXPECT_EQ(entries[0].toolhead, 0);
    // The set stands once at the top of the file and is copied into the entries.
    EXPECT_EQ(entries[0].set, QStringLiteral("beta"));
    EXPECT_EQ(entries[1].key, QString());
    // The path is always the folder, a slash and the file name, so without a file name the folder
    // and slash remain.
    EXPECT_EQ(entries[1].path, root() + QStringLiteral("/"));
    EXPECT_EQ(entries[1].machineId, 4);
    EXPECT_EQ(entries[1].toolhead, 2);
    EXPECT_EQ(entries[1].sha256, QStringLiteral("ab"));
    EXPECT_EQ(entries[1].board, QStringLiteral("b"));
}

TEST_F(IndexFile, WithoutACommitPointerOnlyEntriesAreRead)
{
    // The commit is present in the file, but the pointer is left at its default, so parsing must
    // work with nowhere to store it.
    write(R"({"set": "prerelease", "shared_data_commit": "abc", "configs": [{"key": "x"}]})");
    EXPECT_EQ(rv::settings::parseFirmwareConfigIndex(root()).size(), 1);
}

}  // namespace
