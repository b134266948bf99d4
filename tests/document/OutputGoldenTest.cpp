// What the controller's outputs write, compared whole with the files of
// data/output/: the setup sheets' HTML, the tool lists they are made from,
// and the SVG and plot-object exports of a placed page. With RV_GOLDEN_OUT
// set to a folder, each test also writes what it made there under the
// golden file's name.
#include <QDir>
#include <QImage>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include "GenerationFixture.h"
#include "document/ControllerConcerns.h"
#include "document/PreviewPicture.h"
#include "rvtest/TestFiles.h"

using rv::document::ControllerConcerns;
using rv::document::PageSnapshot;

namespace {

// Each test puts the converter into a known state, through settings, through GenProbe or by
// opening a small drawing, then asks for an output and hands its bytes to expectGolden. No test
// here starts a generation: operations and results are set by hand, so numbers in the golden files
// can be traced back to the literals below.
class OutputGoldenTest : public GenerationFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the next lines change the converter and settings
        // that it provides. The fixed version string keeps the golden files independent of the
        // application's real version.
        GenerationFixture::SetUp();
        converter.setAppVersion(QStringLiteral("1.2.3-golden"));
        settings.setUnitsInMM(true);
    }

    // Two records made from one tool share its toolId even when their numbers or group keys
    // differ. Fields not set here keep the defaults of OperationRecord.
    rv::gcode::OperationRecord record(
        rv::tools::RvTool *tool, int number, double mm, double seconds, const char *key)
    {
        rv::gcode::OperationRecord r;
        r.toolId = tool->uniqueID().toStdString();
        r.toolNumber = number;
        r.drawnDistance = mm;
        r.estimatedTime = seconds;
        r.groupKey = key;
        return r;
    }
    // Two tools, the first installed again after the second.
    std::vector<rv::gcode::OperationRecord> threeOperations()
    {
        // The distances add up to 1234.5 + 500 + 250.125 = 1984.625 and the times to 75.25 + 30 +
        // 12.5 = 117.75. Tests that set totals beside these records repeat those sums, so a
        // changed number here has to be changed there too.
        return {record(toolset()[0], 1, 1234.5, 75.25, "FF0000"), record(toolset()[1], 2, 500, 30, "0000FF"),
            record(toolset()[0], 1, 250.125, 12.5, "00FF00")};
    }

    static void expectGolden(const QString &name, const QByteArray &actual)
    {
        // Written before the comparison, so a missing or differing golden file still leaves the
        // new output in the folder. An unset or empty variable skips this step.
        if (const QByteArray out = qgetenv("RV_GOLDEN_OUT"); !out.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(out));
            rv::test::writeFileBytes(QString::fromLocal8Bit(out) + QLatin1Char('/') + name, actual);
        }
        const QString path = RV_TEST_DATA(QStringLiteral("output/") + name);
        // An ASSERT in a helper leaves the helper, not the test, so later outputs of the same test
        // are still compared.
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        EXPECT_EQ(actual.toStdString(), rv::test::readFileBytes(path).toStdString()) << name.toStdString();
    }
    static QByteArray json(const QVariantList &rows)
    {
        // Qt keeps the keys of a JSON object sorted, so the order in which a row's fields were
        // filled in does not reach the golden file.
        return QJsonDocument::fromVariant(rows).toJson(QJsonDocument::Indented);
    }
};

TEST_F(OutputGoldenTest, TheSetupSheetOfOneJob)
{
    rv::tools::RvTool *first = toolset()[0];
    // This name, the error text, the output path and the time text all hold characters that HTML
    // treats as markup, so the golden file shows how the sheet writes them in each place.
    first->setName(QStringLiteral("Fine <liner> & co"));
    ControllerConcerns::generator(converter).operations = threeOperations();
    ControllerConcerns::generator(converter).resultFlags = rv::gcode::TravelLimitExceeded;
    ControllerConcerns::generator(converter).errorText = "X <400> & more";
    ControllerConcerns::generator(converter).noteUndrawn(rv::gcode::UndrawnKind::MarginCut, "12.3");
    converter.setOutputFile(QStringLiteral("/jobs/a & b/job.gcode"));
    // 1984.625 is the sum of the three drawn distances, but 321.5 differs from the sum of their
    // times, 117.75. A time total taken from the records would therefore not look like the one
    // given here.
    GenProbe::setLastResults(converter, 2, 1984.625, 321.5, QStringLiteral("Monday <9:00>"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    converter.encodePreviewImage(picture);
    // Guards the swap below: an empty base64 string would match at every position of the sheet,
    // both in count and in replace.
    ASSERT_TRUE(converter.previewPicture().hasPicture());

    QString html = converter.setupSheetHtml();
    // The picture's PNG bytes are Qt's to choose; where it goes is compared.
    ASSERT_EQ(html.count(converter.previewPicture().base64()), 1);
    html.replace(converter.previewPicture().base64(), QStringLiteral("PREVIEW"));
    expectGolden(QStringLiteral("job-sheet.html"), html.toUtf8());
}

TEST_F(OutputGoldenTest, TheSetupSheetOfOneJobInInchesWithoutResults)
{
    // Undoes the millimetres chosen in SetUp. No operations, results or picture are set, so the
    // test's own input is settings alone.
    settings.setUnitsInMM(false);
    settings.setSvgScale(1.5f);
    settings.setSvgRotation(1);
    // Read as millimetres, 25.4 is one inch and 12.7 half an inch, so converted offsets come out
    // as round numbers.
    settings.setSvgXoffset(25.4f);
    settings.setSvgYoffset(12.7f);
    settings.setPathReorderMode(1);
    settings.setKeepOrientation(true);
    settings.setGroupByColor(true);
    settings.setUseCurves(true);
    expectGolden(QStringLiteral("job-sheet-empty-inches.html"), converter.setupSheetHtml().toUtf8());
}

TEST_F(OutputGoldenTest, TheSetupSheetOfABatch)
{
    // The converter's own results are zero while the pages hold 2000 + 1984.625 = 3984.625 of
    // distance and 90 + 117.75 = 207.75 seconds, so batch totals can't be mistaken for the last
    // single run.
    GenProbe::setLastResults(converter, 0, 0, 0, QStringLiteral("Tuesday"));
    PageSnapshot &first = GenProbe::addPage(converter);
    first.inputFile = QStringLiteral("/art/a.svg");
    // The same tool has number 1 on this page and number 2 on the second, so the batch summary
    // meets one tool under two numbers.
    first.operations = {record(toolset()[1], 1, 2000, 90, "0000FF")};
    first.toolCount = 1;
    first.drawDistanceMM = 2000;
    first.estimatedSeconds = 90;
    // Nothing is written at this path or at the second page's: the sheet has to be made for
    // outputs that are not on disk.
    first.outputFile = folder.filePath(QStringLiteral("never-written-a.gcode"));
    PageSnapshot &second = GenProbe::addPage(converter);
    second.inputFile = QStringLiteral("/art/b <&>.svg");
    second.operations = threeOperations();
    second.toolCount = 2;
    second.drawDistanceMM = 1984.625;
    second.penUpDistanceMM = 12;
    second.estimatedSeconds = 117.75;
    second.warnings = {QStringLiteral("too <close>")};
    second.warningCount = 1;
    second.outputFile = folder.filePath(QStringLiteral("never-written-b.gcode"));
    expectGolden(QStringLiteral("batch-sheet.html"), converter.batchSetupSheetHtml().toUtf8());
    expectGolden(QStringLiteral("batch-tools.json"), json(converter.getBatchToolSummary()));
}

TEST_F(OutputGoldenTest, TheToolListsOfTheLastGeneration)
{
    ControllerConcerns::generator(converter).operations = threeOperations();
    expectGolden(QStringLiteral("detailed-tools.json"), json(converter.getDetailedToolList()));
    expectGolden(QStringLiteral("sorted-operations.json"), json(converter.getSortedToolOperations()));
    // The records stay as they are and the unit alone changes, so the list has to take the unit at
    // the time of the call.
    settings.setUnitsInMM(false);
    expectGolden(QStringLiteral("sorted-operations-inches.json"), json(converter.getSortedToolOperations()));
}

// A quarter turn, a scale and offsets on a document whose view box maps
// onto its size with a margin: the group's matrix carries the compensation.
TEST_F(OutputGoldenTest, ThePlacedSvgExport)
{
    // Fitting 130 by 90 units into 120 by 80 mm gives min(120/130, 80/90) = 0.889 mm per unit. The
    // drawing is then 115.56 mm wide, and xMid splits the 4.44 mm left over into 2.22 mm on each
    // side; the height is filled exactly.
    ASSERT_TRUE(open("placed.svg",
        "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120mm\" height=\"80mm\" "
        "viewBox=\"-5 -5 130 90\" preserveAspectRatio=\"xMidYMid meet\">"
        "<path d=\"M1 1 H50 V40\" stroke=\"#ff0000\" fill=\"none\"/>"
        "<path d=\"M10 70 L110 10\" stroke=\"#0000ff\" fill=\"none\"/></svg>\n"));
    settings.setSvgRotation(1);
    settings.setSvgScale(1.25f);
    settings.setSvgXoffset(12.5f);
    settings.setSvgYoffset(7.25f);
    const QString path = folder.filePath(QStringLiteral("placed-export.svg"));
    // The target is passed as a file URL here and as a plain path in the plot-object test, so both
    // forms have to be accepted.
    ASSERT_TRUE(converter.writeRenderedTo(QUrl::fromLocalFile(path).toString(), QStringLiteral("svg")));
    expectGolden(QStringLiteral("placed-export.svg"), rv::test::readFileBytes(path));
}

TEST_F(OutputGoldenTest, ThePlotObjectExports)
{
    ASSERT_TRUE(open("placed.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120mm\" height=\"80mm\" viewBox=\"0 0 120 80\">"
        "<path d=\"M1 1 H50 V40\" stroke=\"#ff0000\" fill=\"none\"/>"
        "<path d=\"M10 70 C40 10 80 10 110 70\" stroke=\"#0000ff\" fill=\"none\"/></svg>\n"));
    settings.setPlobTargetModel(5);
    // The three exports share this path, so each has to be read back before the next one replaces
    // it.
    const QString path = folder.filePath(QStringLiteral("out.plob"));

    // Landscape paper at the identity placement: the page image itself at the paper's size.
    settings.setPaperX(300);
    settings.setPaperY(200);
    settings.setPlobAutoRotate(true);
    ASSERT_TRUE(converter.writeRenderedTo(path, QStringLiteral("plob")));
    expectGolden(QStringLiteral("identity.plob"), rv::test::readFileBytes(path));

    // Portrait paper with a placement, turned for the plotter.
    settings.setPaperX(200);
    settings.setPaperY(300);
    settings.setSvgRotation(3);
    settings.setSvgScale(0.75f);
    settings.setSvgXoffset(20);
    settings.setSvgYoffset(30);
    ASSERT_TRUE(converter.writeRenderedTo(path, QStringLiteral("plob")));
    expectGolden(QStringLiteral("placed-turned.plob"), rv::test::readFileBytes(path));

    // The same placement without the turn.
    settings.setPlobAutoRotate(false);
    // The turn is the one setting changed since the previous export, so a difference between the
    // two placed files comes from it.
    ASSERT_TRUE(converter.writeRenderedTo(path, QStringLiteral("plob")));
    expectGolden(QStringLiteral("placed.plob"), rv::test::readFileBytes(path));
}

}  // namespace
