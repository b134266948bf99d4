// The Prepare view's paper, artwork and samples cards in the main window
// over a test-mode context, typed into as a user would: a machine change
// brings its paper and offsets, the samples open (the text one merging its
// CSV), and typed placements reach the undo menu, the program and the window.
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "DrawnOutput.h"
#include "MainWindowFixture.h"
#include "document/LayoutHistory.h"
#include "document/svgConverter.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"
#include "settings/VersionManager.h"

using rv::document::svgConverter;

namespace {

// A red frame well inside a 100 x 50 mm drawing.
const QByteArray kPrepareCardsWindowDrawing
    = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"50mm\" "
      "viewBox=\"0 0 100 50\"><path d=\"M10 10 H90 V40 H10 Z\" stroke=\"#ff0000\" "
      "fill=\"none\"/></svg>";

class PrepareCardsWindowTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        rv::settings::JSettings settings;
        settings.setCardToolsOpen(false);
        settings.setCardPaperOpen(false);
        settings.setCardArtworkOpen(true);
        settings.setCardSamplesOpen(true);
        settings.setShowPlotter(false);
        settings.setLinkMargins(false);
        settings.setUnitsInMM(true);
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(waitForWindowShown());
    }

    svgConverter &converter() const { return *context->converter(); }
    rv::settings::JSettings &settings() const { return *converter().settings(); }

    QQuickItem *item(const QString &name) const
    {
        auto *found = qobject_cast<QQuickItem *>(findNamed(root.get(), name));
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }

    void click(QQuickItem *target)
    {
        ASSERT_TRUE(target);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }

    void type(const QString &field, const QString &text) { typeIntoField(field, text); }

    void open(const QByteArray &content)
    {
        const QString path = folder.filePath(QStringLiteral("drawing.svg"));
        rv::test::writeFileBytes(path, content);
        evaluate(QStringLiteral("openDocument('%1', false)").arg(path));
        ASSERT_TRUE(QTest::qWaitFor([&] { return converter().hasPlottableContent(); }, 30000));
        QTest::qWait(200);
    }

    QByteArray generate(const QString &name)
    {
        const QString output = folder.filePath(name);
        QSignalSpy generated(&converter(), SIGNAL(gcodeGenerated()));
        converter().setOutputFile(output);
        converter().convertSvgOnTimer();
        EXPECT_TRUE(generated.wait(60000));
        return rv::test::readFileBytes(output);
    }

    QTemporaryDir folder;
};

// A real change of machine brings the paper size the machine names,
// through the layout edits, and its material and palette offsets; choosing the
// same machine again leaves what the user set. (Machines with a built-in
// profile get these from the profile, which is applied afterwards.)
TEST_F(PrepareCardsWindowTest, AMachineChangeBringsItsPaperAndOffsets)
{
    rv::settings::VersionManager &machines = *context->versionManager();
    settings().setXMaterialOffset(7);
    settings().setYMaterialOffset(8);
    settings().setPaletteXoffset(9);
    settings().setPaletteYoffset(10);
    struct Case
    {
        rv::settings::Machine::MachineID machine;
        float paperX, paperY;
    };
    const Case cases[]
        = {{rv::settings::Machine::Umbrine, 130, 178}, {rv::settings::Machine::Generic, 130, 178}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.machine));
        machines.setSelectedMachine(c.machine);
        EXPECT_FLOAT_EQ(settings().paperXuser(), c.paperX);
        EXPECT_FLOAT_EQ(settings().paperYuser(), c.paperY);
        EXPECT_FLOAT_EQ(settings().xMaterialOffset(), 0);
        EXPECT_FLOAT_EQ(settings().yMaterialOffset(), 0);
        EXPECT_FLOAT_EQ(settings().paletteXoffset(), 0);
        EXPECT_FLOAT_EQ(settings().paletteYoffset(), 0);
    }
    settings().setXMaterialOffset(5);
    machines.setSelectedMachine(rv::settings::Machine::Generic);
    EXPECT_FLOAT_EQ(settings().xMaterialOffset(), 5) << "the same machine again";
    machines.setSelectedMachine(rv::settings::Machine::Canvero1824);
}

// The text sample opens with its CSV merged: rows 1 to 3 are three pages.
TEST_F(PrepareCardsWindowTest, TheTextSampleMergesItsRowsIntoPages)
{
    settings().setTextDataRowStart(1);
    settings().setTextDataRowEnd(3);
    click(item(QStringLiteral("sample_mergeLetter")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return converter().fileCount() == 3; }, 30000))
        << converter().fileCount();
    EXPECT_TRUE(settings().textDataMergeEnabled());
    EXPECT_TRUE(settings().textCsvFilePath().endsWith(QStringLiteral("merge-names.csv")));
    EXPECT_TRUE(converter().isTextDocument());
    EXPECT_EQ(converter().mergeDocumentCount(), 3);
}

// The drawing sample opens with its three layers' colours.
TEST_F(PrepareCardsWindowTest, TheDrawingSampleOpens)
{
    click(item(QStringLiteral("sample_layeredDrawing")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return converter().hasPlottableContent(); }, 30000));
    EXPECT_TRUE(converter().loadedFileString().endsWith(QStringLiteral("layered-drawing.svg")));
    EXPECT_FALSE(converter().isTextDocument());
}

// A typed scale is the Edit menu's "Undo Scale"; scale 50 % and an X offset
// of 20 mm halve and shift what the program draws and what the window shows.
TEST_F(PrepareCardsWindowTest, TypedPlacementReachesUndoProgramAndWindow)
{
    ASSERT_NO_FATAL_FAILURE(open(kPrepareCardsWindowDrawing));
    converter().fillUnassignedKeys(true);
    settings().setSvgScale(1.0f);
    settings().setSvgXoffset(0);
    const auto [low, high] = penDownXRange(generate(QStringLiteral("full.gcode")));
    ASSERT_LT(low, high);
    auto *paper = item(QStringLiteral("paper"));
    ASSERT_TRUE(paper);
    const QRect onScreen = paper->mapRectToScene(QRectF(0, 0, paper->width(), paper->height())).toRect();
    QRect before;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (before = redBounds(window->grabWindow(), onScreen)).isValid(); }, 10000));

    ASSERT_NO_FATAL_FAILURE(type(QStringLiteral("scale"), QStringLiteral("50")));
    EXPECT_FLOAT_EQ(settings().svgScale(), 0.5f);
    EXPECT_EQ(root->findChild<QObject *>(QStringLiteral("undoLayoutAction"))->property("text").toString(),
        "Undo Scale");
    const auto [halfLow, halfHigh] = penDownXRange(generate(QStringLiteral("half.gcode")));
    ASSERT_NO_FATAL_FAILURE(type(QStringLiteral("xOffset"), QStringLiteral("20")));
    EXPECT_FLOAT_EQ(settings().svgXoffset(), 20.0f);
    EXPECT_EQ(converter().layoutHistory()->undoText(), "Move");

    const QByteArray program = generate(QStringLiteral("moved.gcode"));
    EXPECT_TRUE(program.contains(";   Artwork scale: 50 %")) << program.left(3000).toStdString();
    const auto [movedLow, movedHigh] = penDownXRange(program);
    EXPECT_NEAR(movedHigh - movedLow, (high - low) / 2, 0.05);
    EXPECT_NEAR(movedLow - halfLow, 20.0, 0.05);
    EXPECT_NEAR(halfHigh - halfLow, (high - low) / 2, 0.05);

    // The window shows the strokes half as wide, 20 mm further right.
    const double pxPerMM = paper->width() / settings().paperX();
    QRect after;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            after = redBounds(window->grabWindow(), onScreen);
            return after.isValid() && std::abs(after.width() - before.width() / 2.0) <= 3
                && std::abs(after.left() - (before.left() + (halfLow - low + 20) * pxPerMM)) <= 3;
        },
        10000))
        << after.x() << " " << after.width() << " from " << before.x() << " " << before.width();
}

// A standard size picked in the paper card names the media in the program.
TEST_F(PrepareCardsWindowTest, AStandardSizeNamesTheMediaInTheProgram)
{
    settings().setCardArtworkOpen(false);
    settings().setCardPaperOpen(true);
    ASSERT_NO_FATAL_FAILURE(open(kPrepareCardsWindowDrawing));
    converter().fillUnassignedKeys(true);
    QObject *sizes = findNamed(root.get(), QStringLiteral("standardSizes"));
    ASSERT_TRUE(sizes);
    QObject *model = context->versionManager()->materialExtentModel();
    int a4 = -1;
    QMetaObject::invokeMethod(model, "findStandardSizeIndex", Q_RETURN_ARG(int, a4), Q_ARG(float, 210.0f),
        Q_ARG(float, 297.0f), Q_ARG(float, 0.1f));
    ASSERT_GE(a4, 0);
    QMetaObject::invokeMethod(sizes, "activated", Q_ARG(int, a4));
    EXPECT_FLOAT_EQ(settings().paperXuser(), 210.0f);
    EXPECT_FLOAT_EQ(settings().paperYuser(), 297.0f);
    EXPECT_EQ(sizes->property("displayText").toString(), QString::fromUtf8("ISO A4 - 210 × 297 mm"));

    const QByteArray program = generate(QStringLiteral("a4.gcode"));
    const QRegularExpression media(
        QStringLiteral("^; Media Size: .*210.*297"), QRegularExpression::MultilineOption);
    EXPECT_TRUE(media.match(QString::fromUtf8(program)).hasMatch()) << program.left(2000).toStdString();
}

}  // namespace
