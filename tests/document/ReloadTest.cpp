// Reading the open document again from disk: refusals that change nothing,
// and a reload that keeps the page's identity, placement and tools.
#include <QSignalSpy>

#include "GenerationFixture.h"
#include "rvtest/QtPrinters.h"

namespace {

QByteArray layeredSvg(const QStringList &layers)
{
    QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" )"
                     R"(xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" )"
                     R"(width="100mm" height="50mm" viewBox="0 0 100 50">)";
    int y = 5;
    for (const QString &layer : layers) {
        svg += QStringLiteral(R"(<g inkscape:groupmode="layer" inkscape:label="%1">)"
                              R"(<path d="M10 %2 L90 %2" stroke="#000000" fill="none"/></g>)")
                   .arg(layer)
                   .arg(y)
                   .toUtf8();
        y += 5;
    }
    return svg + "</svg>";
}

class ReloadTest : public GenerationFixture
{
protected:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        rv::test::writeFileBytes(path, bytes);
        return path;
    }
    QString keyNamed(const QString &name)
    {
        const QHash<std::int32_t, QString> names = converter.currentNameTable(converter.activeFileIndex());
        for (const QString &key : converter.lamodel()->keys())
            if (names.value(key.toInt()) == name)
                return key;
        return {};
    }
};

TEST_F(ReloadTest, RefusalsComeBeforeAnyChange)
{
    QSignalSpy errors(&converter, &svgConverter::loadError);
    EXPECT_FALSE(converter.replaceDocuments({{0, "x.svg", false}}).ok);
    EXPECT_EQ(errors.takeFirst().at(0).toString(), "There is no document to reload.");

    const QString path = write("art.svg", layeredSvg({"Ink"}));
    ASSERT_TRUE(converter.loadDocument(path));
    const QString docId = converter.currentDocId();
    errors.clear();

    const QString mismatch = "The documents to reload do not match the pages that are open.";
    const QList<QList<svgConverter::ReloadEntry>> bad {
        {}, {{1, path, false}}, {{-1, path, false}}, {{0, path, false}, {0, path, false}}};
    for (const auto &entries : bad) {
        const svgConverter::ReloadOutcome outcome = converter.replaceDocuments(entries);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.message, mismatch);
    }
    EXPECT_EQ(errors.count(), 4);
    errors.clear();

    rv::test::writeFileBytes(path, "<svg xmlns=\"http://www.w3.org/2000/svg\"><g></svg>");
    converter.reloadCurrentFile();
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(),
        "\"art.svg\" could not be reloaded from disk because it is not a valid SVG file.");
    EXPECT_EQ(converter.currentDocId(), docId);
    EXPECT_EQ(converter.lamodel()->keys().size(), 1);

    errors.clear();
    const QString csv = write("rows.csv", "a,b\n1,2\n");
    EXPECT_FALSE(converter.replaceDocuments({{0, csv, false}}).ok);
    EXPECT_EQ(errors.count(), 1);
    QFile::remove(path);
    errors.clear();
    converter.reloadCurrentFile();
    EXPECT_EQ(errors.takeFirst().at(0).toString(), svgConverter::originalMissingMessage(path));
    EXPECT_FALSE(converter.canReloadFromDisk(0));
}

TEST_F(ReloadTest, ReloadKeepsIdentityPlacementAndToolsOfRenamedLayers)
{
    converter.setGroupingInt(RvToolAssignmentManager::Layers);
    const QString path = write("art.svg", layeredSvg({"Ink", "Wash"}));
    ASSERT_TRUE(converter.loadDocument(path));
    ASSERT_EQ(converter.lamodel()->keys().size(), 2);
    const QString inkBefore = keyNamed("Ink");
    const QString washBefore = keyNamed("Wash");
    ASSERT_FALSE(inkBefore.isEmpty());
    manager().createToolAssignment(inkBefore, toolset()[2]);
    converter.setKeySkipped(washBefore, true);

    settings.setSvgScale(2.0f);
    settings.setSvgXoffset(12.0f);
    converter.syncActivePositioningToSnapshot();
    const QString docId = converter.currentDocId();
    const PageSnapshot &before = *converter.pages().front();
    const std::int32_t seed = before.randSeed, context = before.contextId;

    // A new layer in front moves the numbers of the two others.
    rv::test::writeFileBytes(path, layeredSvg({"Extra", "Ink", "Wash"}));
    QSignalSpy errors(&converter, &svgConverter::loadError);
    const svgConverter::ReloadOutcome outcome = converter.replaceDocuments({{0, path, false}});
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(errors.count(), 0);

    EXPECT_EQ(converter.lamodel()->keys().size(), 3);
    EXPECT_EQ(converter.currentDocId(), docId);
    EXPECT_EQ(converter.fileCount(), 1);
    const PageSnapshot &after = *converter.pages().front();
    EXPECT_EQ(after.randSeed, seed);
    EXPECT_EQ(after.contextId, context);
    EXPECT_FLOAT_EQ(settings.svgScale(), 2.0f);
    EXPECT_FLOAT_EQ(settings.svgXoffset(), 12.0f);

    const QString inkAfter = keyNamed("Ink");
    ASSERT_NE(inkAfter, inkBefore);
    EXPECT_EQ(manager().getToolAssignment(inkAfter), toolset()[2]->uuid());
    EXPECT_TRUE(manager().isSkippedForStrategy(RvToolAssignmentManager::Layers, keyNamed("Wash")));
}

}  // namespace
