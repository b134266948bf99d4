// The active page written as an SVG with its placement, or as a plot-object file.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "GenerationFixture.h"
#include "document/ControllerConcerns.h"
#include "document/RenderedExport.h"
#include "rvtest/TestFiles.h"

using rv::document::ControllerConcerns;
using rv::document::PageSnapshot;
using rv::document::parseSvgLengthPx;
using rv::document::svgAttributeValue;
using rv::document::svgConverter;

namespace {

class RenderedExportTest : public GenerationFixture
{
protected:
    // Sets all four placement values at once, so that a test does not depend on the defaults. With
    // 0, 1, 0, 0 the placement is the identity.
    void place(int turns, float scale, float x, float y)
    {
        settings.setSvgRotation(turns);
        settings.setSvgScale(scale);
        settings.setSvgXoffset(x);
        settings.setSvgYoffset(y);
    }
    // Writes to out.<format> in the test's folder and reads the file back. A second call with the
    // same format reuses the same path. EXPECT is used because ASSERT needs a function that
    // returns void.
    QString exported(const char *format = "svg")
    {
        const QString path = folder.filePath(QStringLiteral("out.") + format);
        EXPECT_TRUE(converter.writeRenderedTo(QUrl::fromLocalFile(path).toString(), format));
        return QString::fromUtf8(rv::test::readFileBytes(path));
    }
    // The plot object's page size in millimetres, from its root's inch sizes.
    static QSizeF plobSizeMm(const QString &plob)
    {
        const auto inches = [&plob](const QString &name) {
            // The value starts after the space, the name, the equals sign and the quote, hence
            // name.size() + 3. From width="11.811in" it takes 11.811, and times 25.4 that is about
            // 300 mm. The leading space keeps a longer name such as stroke-width from matching.
            const qsizetype at = plob.indexOf(" " + name + "=\"") + name.size() + 3;
            return plob.mid(at, plob.indexOf("in\"", at) - at).toDouble() * 25.4;
        };
        return {inches("width"), inches("height")};
    }
    // Returns the matrix numbers as text, or an empty list when the file has no matrix. Callers
    // therefore assert six entries before indexing. The 7 is the length of "matrix(".
    static QStringList matrixOf(const QString &svg)
    {
        const qsizetype at = svg.indexOf("matrix(");
        return at < 0 ? QStringList {} : svg.mid(at + 7, svg.indexOf(')', at) - at - 7).split(' ');
    }
};

TEST_F(RenderedExportTest, IdentityWritesDeclarationRootAndContentWithoutAGroup)
{
    // The source has a leading comment and no xmlns. The export drops the comment, adds the
    // namespace to the root and puts the content on a line of its own, with no group around it
    // because the placement changes nothing.
    ASSERT_TRUE(open("plain.svg",
        "<!-- made by hand -->\n<svg width=\"100mm\" height=\"80mm\" viewBox=\"0 0 100 80\">"
        "<path d=\"M1 1 H50\" stroke=\"#000\"/></svg>\n"));
    place(0, 1, 0, 0);
    EXPECT_EQ(exported(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"80mm\" viewBox=\"0 0 100 80\">\n"
        "<path d=\"M1 1 H50\" stroke=\"#000\"/>\n"
        "</svg>\n");
}

TEST_F(RenderedExportTest, ASelfClosingRootIsWrittenUnchanged)
{
    // Such a root has no content to place, so the source comes back byte for byte, without even
    // the XML declaration being added.
    const QByteArray source = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10mm\" height=\"10mm\"/>\n";
    ASSERT_TRUE(open("empty.svg", source));
    place(0, 1, 0, 0);
    EXPECT_EQ(exported().toUtf8(), source);
}

TEST_F(RenderedExportTest, ADoctypeWithEntitiesIsKeptSoTheFileStaysWellFormed)
{
    // The path's stroke uses &ink;, which is undefined without the DOCTYPE, and an XML parser
    // would reject the file. The source's own declaration is replaced by the standard one, and the
    // DOCTYPE has to stay between it and the root.
    ASSERT_TRUE(open("entities.svg",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [ <!ENTITY ink \"#000\"> ]>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50mm\" height=\"50mm\">"
        "<path d=\"M1 1 H50\" stroke=\"&ink;\"/></svg>"));
    place(0, 1, 0, 0);
    const QString svg = exported();
    EXPECT_TRUE(svg.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                               "<!DOCTYPE svg [ <!ENTITY ink \"#000\"> ]>\n<svg "))
        << svg.toStdString();
}

TEST_F(RenderedExportTest, ScaleTwoOnAMillimetreViewBoxKeepsTheScaleAndDoublesTheOffsets)
{
    // 100 units across 50 mm make 2 units per millimetre, so offsets in millimetres are doubled to
    // reach the view box's units. The scale is a plain ratio and stays 2.
    ASSERT_TRUE(open("square.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50mm\" height=\"50mm\" viewBox=\"0 0 100 100\">"
        "<path d=\"M1 1 H50\" stroke=\"#000\"/></svg>"));
    place(0, 2, 10, 20);
    // Read from the settings so that the expected value does not depend on a default paper.
    const double paperHeight = settings.paperY();
    const QStringList m = matrixOf(exported());
    ASSERT_EQ(m.size(), 6);
    EXPECT_EQ(m[0], "2");
    EXPECT_EQ(m[1], "0");
    EXPECT_EQ(m[2], "0");
    EXPECT_EQ(m[3], "2");
    EXPECT_DOUBLE_EQ(m[4].toDouble(), 2 * 10.0);
    // The vertical offset counts against the y axis, and scaling also shifts the page by its
    // height. With a paper 300 high this is 2 * (-300 - 20) = -640.
    EXPECT_NEAR(m[5].toDouble(), 2 * ((1 - 2) * paperHeight - 20), 1e-9);
}

TEST_F(RenderedExportTest, APercentWidthSkipsTheCompensation)
{
    // A percentage is not a length that can be turned into units per millimetre, so the x offset
    // stays 10 where the millimetre root above gives 20. The root's stroke-width must not be
    // mistaken for a usable width either.
    ASSERT_TRUE(open("percent.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100%\" height=\"50mm\" viewBox=\"0 0 100 100\" "
        "stroke-width=\"3\"><path d=\"M1 1 H50\" stroke=\"#000\"/></svg>"));
    place(0, 2, 10, 20);
    const QStringList m = matrixOf(exported());
    ASSERT_EQ(m.size(), 6);
    EXPECT_DOUBLE_EQ(m[4].toDouble(), 10.0);
}

TEST_F(RenderedExportTest, RefusalsWriteNoFile)
{
    ASSERT_TRUE(open("ok.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50mm\" height=\"50mm\"><path d=\"M1 1 H50\" "
        "stroke=\"#000\"/></svg>"));
    const QString path = folder.filePath("refused.svg");
    EXPECT_FALSE(converter.writeRenderedTo(path, "SVG")) << "the format is compared case-sensitively";
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(converter.renderedExportError(), "Could not save SVG — the format SVG is not known");
    // A width of 0 is enough to refuse, even though the height is untouched. Both formats are
    // refused, each named in its own message.
    settings.setPaperX(0);
    EXPECT_FALSE(converter.writeRenderedTo(path, "svg"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(converter.renderedExportError(), "Could not save SVG — the paper has no size");
    EXPECT_FALSE(converter.writeRenderedTo(path, "plob"));
    EXPECT_EQ(converter.renderedExportError(), "Could not save Plob — the paper has no size");
}

TEST_F(RenderedExportTest, AnUnwritableTargetFailsAndKeepsNothing)
{
    ASSERT_TRUE(open("ok.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50mm\" height=\"50mm\"><path d=\"M1 1 H50\" "
        "stroke=\"#000\"/></svg>"));
    // The saver's own reason reaches the user, not a guess at a full disk.
    const QString missing = folder.filePath("missing/folder/out.svg");
    // The export does not create missing folders. The message carries the full target path and the
    // system's reason.
    EXPECT_FALSE(converter.writeRenderedTo(missing, "svg"));
    EXPECT_EQ(converter.renderedExportError(),
        QStringLiteral("Couldn't save \"%1\": No such file or directory").arg(missing));
    // /proc takes no new files. Just the start of the message is compared, as the reason behind it
    // is up to the system.
    EXPECT_FALSE(converter.writeRenderedTo("/proc/out.svg", "svg"));
    EXPECT_TRUE(converter.renderedExportError().startsWith("Couldn't save \"/proc/out.svg\": "));
    // A later export that succeeds must clear the earlier error, or the user would still be shown
    // it.
    EXPECT_TRUE(converter.writeRenderedTo(folder.filePath("out.svg"), "svg"));
    EXPECT_EQ(converter.renderedExportError(), QString());
}

TEST_F(RenderedExportTest, PortraitPaperTurnsThePlotObject)
{
    ASSERT_TRUE(open("ok.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50mm\" height=\"50mm\"><path d=\"M1 1 H50\" "
        "stroke=\"#000\"/></svg>"));
    // Higher than wide, and with auto-rotate on, so the plot object comes out as 300 by 200. The
    // page's own rotation is 0, which shows that the turn comes from the paper.
    settings.setPaperX(200);
    settings.setPaperY(300);
    settings.setPlobAutoRotate(true);
    place(0, 1, 0, 0);
    const QString plob = exported("plob");
    EXPECT_TRUE(plob.contains("auto_rot=\"1\"")) << plob.left(600).toStdString();
    EXPECT_NEAR(plobSizeMm(plob).width(), 300, 0.01) << "the image is the paper's height wide";
    EXPECT_NEAR(plobSizeMm(plob).height(), 200, 0.01);
    EXPECT_TRUE(plob.contains("Rivvel Vantor Software - ")) << plob.left(600).toStdString();
}

TEST_F(RenderedExportTest, AnIdentityPlotObjectLeavesThePageImageAsItWas)
{
    ASSERT_TRUE(open("ok.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50mm\" height=\"40mm\"><path d=\"M1 1 H50\" "
        "stroke=\"#000\"/></svg>"));
    settings.setPlobAutoRotate(false);
    place(0, 1, 0, 0);
    rvsvgcore::NSVGimage *image = GenProbe::image(converter);
    ASSERT_TRUE(image);
    // Copied before the export, because the checks at the end read the same image again. Writing
    // the file at the paper's size must not resize the image that the page goes on using.
    const float width = image->width;
    const float height = image->height;
    const QString plob = exported("plob");
    EXPECT_TRUE(plob.contains("auto_rot=\"0\""));
    EXPECT_NEAR(plobSizeMm(plob).width(), settings.paperX(), 0.01) << "written at the paper's size";
    EXPECT_NEAR(plobSizeMm(plob).height(), settings.paperY(), 0.01);
    EXPECT_EQ(image->width, width);
    EXPECT_EQ(image->height, height);
}

TEST_F(RenderedExportTest, TheExportHeaderTakesTheMergePagesRowAndKeepsSeedOne)
{
    GenProbe::setMode(converter, svgConverter::MergeBatch);
    // A reference into the page store, so the edits below are what the next header() call sees.
    PageSnapshot &page = GenProbe::addPage(converter);
    page.mergeRowNumber = 6;
    page.randSeed = 0;
    GenProbe::setActive(converter, 0);
    rvsvgcore::PlotData header = ControllerConcerns::renderedExport(converter).header();
    EXPECT_EQ(header.row, 6);
    // A page seed of 0 is written as "1"; any other seed, such as 12345, goes out as its own
    // digits.
    EXPECT_EQ(header.randSeed, "1");
    page.randSeed = 12345;
    EXPECT_EQ(ControllerConcerns::renderedExport(converter).header().randSeed, "12345");
    // The page still holds row 6 and seed 12345, yet the header falls back to row 0 and seed "1".
    // The document mode decides whether the page's values are used.
    GenProbe::setMode(converter, svgConverter::SingleFile);
    header = ControllerConcerns::renderedExport(converter).header();
    EXPECT_EQ(header.row, 0);
    EXPECT_EQ(header.randSeed, "1");
}

TEST_F(RenderedExportTest, AFlowPageWithoutItsDocumentIsRefused)
{
    // A flow page put together by hand, with no opened document behind it, so there is nothing to
    // render its text from. The export has to stop before it creates the target file.
    GenProbe::setMode(converter, svgConverter::FlowDocument);
    GenProbe::setDocumentText(converter, svgConverter::TextDocument);
    GenProbe::addPage(converter).flowStartWord = 0;
    GenProbe::setActive(converter, 0);
    QSignalSpy blocked(&converter, &svgConverter::generationBlocked);
    const QString path = folder.filePath("flow.svg");
    EXPECT_FALSE(converter.writeRenderedTo(path, "svg"));
    ASSERT_EQ(blocked.count(), 1);
    EXPECT_EQ(blocked.first().first().toString(), "Text could not be prepared for output.");
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Without text nothing is rendered again: the page's last rendered text is written as it stands.
TEST_F(RenderedExportTest, ADocumentWithoutTextIsWrittenWithoutATextRender)
{
    ASSERT_TRUE(open("plain.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
        "viewBox=\"0 0 100 100\"><path d=\"M10 10 H90\" stroke=\"#ff0000\"/></svg>"));
    ASSERT_EQ(converter.documentText(), svgConverter::NoText);
    const std::string lastRender = "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M1 1 H2\"/></svg>";
    // The planted output draws M1 1 H2 while the opened file draws M10 10 H90, so the written path
    // reveals which of the two was used. Finding the planted text unchanged afterwards shows that
    // the engine did not run.
    GenProbe::engineOutput(converter) = lastRender;
    QSignalSpy blocked(&converter, &svgConverter::generationBlocked);
    const QString written = exported();
    EXPECT_TRUE(written.contains("<path d=\"M1 1 H2\"/>")) << written.toStdString();
    EXPECT_EQ(GenProbe::engineOutput(converter), lastRender);
    EXPECT_TRUE(blocked.isEmpty());
}

TEST(SvgAttributeValueTest, MatchesWholeAttributeNamesOnly)
{
    // The name has to stand at the start or after whitespace, a tab included, so stroke-width does
    // not count as width. Spaces around the equals sign and single quotes are accepted. An
    // unquoted value, or one whose quote is not closed, yields an empty string.
    const struct
    {
        const char *tag;
        const char *name;
        const char *value;
    } cases[]
        = {{" stroke-width=\"3\" width=\"10mm\"", "width", "10mm"}, {" stroke-width=\"3\"", "width", ""},
            {"width = '5in'", "width", "5in"}, {" width=5 height=\"2\"", "width", ""},
            {" width=\"unclosed", "width", ""}, {"\twidth=\"7\"", "width", "7"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(svgAttributeValue(c.tag, c.name), c.value);
    }
}

TEST(ParseSvgLengthPxTest, TakesTheSixUnitsAndNothingElse)
{
    // Results are in pixels at 96 to the inch: 2 mm is 2 / 25.4 * 96 = 7.559, 3pt is 3 * 96 / 72 =
    // 4, and a bare number already counts as pixels. A space may stand between number and unit but
    // not after the unit. Percent, em and a unit without a number are refused.
    const struct
    {
        const char *text;
        bool ok;
        double value;
    } cases[] = {{"10", true, 10}, {"10px", true, 10}, {"1in", true, 96}, {"2 mm", true, 7.559055118110237},
        {"1cm", true, 37.79527559055118}, {"3pt", true, 4}, {"1pc", true, 16}, {"50%", false, 0},
        {"10mm ", false, 0}, {"", false, 0}, {"mm", false, 0}, {"1em", false, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        double out = 0;
        // The value is compared on success alone; what out holds after a refusal is not part of
        // the contract tested here.
        EXPECT_EQ(parseSvgLengthPx(c.text, out), c.ok);
        if (c.ok)
            EXPECT_NEAR(out, c.value, 1e-9);
    }
}

}  // namespace
