#include "text/TextDocumentHandler.h"

#include "settings/JSettings.h"
#include "text/HtmlTextReader.h"

#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "TextContentTestSupport.h"
#include "rvtest/MessageCapture.h"

namespace rv::text {
namespace {

QByteArray readData(const char *name)
{
    QFile file(QStringLiteral(RV_TEST_DATA_DIR "/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name;
    return file.readAll();
}

class TextDocumentHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings.setPaperX(210.0f);
        settings.setPaperY(297.0f);
        settings.setXMargin(10.0f);
        settings.setYMargin(15.0f);
        settings.setXMarginRight(10.0f);
        settings.setYMarginBottom(15.0f);
        settings.setTextDefaultFontSize(12.0f);
    }

    rv::settings::JSettings settings;
    TextDocumentHandler handler {&settings};
};

TEST_F(TextDocumentHandlerTest, LoadsEachKindIntoAPageWithTheSettingsHead)
{
    ASSERT_EQ(settings.paperX(), 210.0f);
    ASSERT_EQ(settings.yMarginBottom(), 15.0f);
    const std::string head = readData("head-a4-12pt.svg").toStdString();

    struct Case
    {
        const char *file;
        TextDocumentKind kind;
        const char *page;  // the whole page, when worked out
        std::vector<std::string_view> pieces;
    };
    const Case cases[] = {
        {"letter.txt", TextDocumentKind::Plain, "letter-txt.svg", {}},
        {"letter.rtf", TextDocumentKind::Rtf, "letter-rtf.svg", {}},
        // Qt's rich-text document decides the white space of HTML.
        {"letter.html", TextDocumentKind::Html, nullptr,
            {"<tspan>Dear </tspan><tspan style=\"text-decoration: underline;\">Ann</tspan><tspan>,</tspan>"
             "&#13;<tspan style=\"line-height: 1.25\"> </tspan>&#13;",
                "<tspan style=\"text-decoration: underline;\">goodbye</tspan>"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(handler.load(readData(c.file), c.kind, false));
        EXPECT_TRUE(handler.lastError().empty());
        const std::string page = handler.generateSvg();
        EXPECT_TRUE(page.starts_with(head));
        EXPECT_TRUE(page.ends_with("</text>\n</svg>\n"));
        if (c.page) {
            EXPECT_EQ(page, readData(c.page).toStdString());
        }
        for (std::string_view piece : c.pieces)
            EXPECT_NE(page.find(piece), std::string::npos) << piece;
    }
    EXPECT_EQ(settings.textDefaultFontSize(), 12.0f);
}

// Names and text from a document stay in their place: a family can't add
// declarations to the style, and nothing XML 1.0 forbids reaches the page.
TEST_F(TextDocumentHandlerTest, HostileDocumentsGiveWellFormedPages)
{
    struct Case
    {
        const char *name;
        TextDocumentKind kind;
        QByteArray bytes;
        std::string_view piece;
    };
    const Case cases[] = {
        {"HTML family with declarations", TextDocumentKind::Html,
            R"(<p><font face="x; font-size: 900pt; fill: red">big</font></p>)",
            "font-family: &apos;x\\3B  font-size: 900pt\\3B  fill: red&apos;;\">big"},
        {"RTF control code points", TextDocumentKind::Rtf, R"({\rtf1 a\u1?b\u-10240?c\u31?d})",
            "ab\xEF\xBF\xBD"
            "cd</tspan>"},
        {"RTF control bytes in text and font name", TextDocumentKind::Rtf,
            QByteArray("{\\rtf1{\\fonttbl{\\f0 Evil\x01\x02;}}\\f0 e\x03\x1f"
                       "f}"),
            "font-family: &apos;Evil\\1 \\2 &apos;;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(handler.load(c.bytes, c.kind, false));
        const std::string page = handler.generateSvg();
        EXPECT_NE(page.find(c.piece), std::string::npos) << page;
        QXmlStreamReader reader(QByteArray::fromStdString(page));
        while (!reader.atEnd())
            reader.readNext();
        EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << "\n" << page;
    }
}

TEST_F(TextDocumentHandlerTest, PlainTextIsOneRunByteForByte)
{
    for (const char *text : {"one\ntwo\r\n", ""}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(handler.load(QByteArray(text), TextDocumentKind::Plain, true));
        TextContent expected;
        expected.paragraphs = {TextParagraph {{test::plainRun(text)}, {}}};
        EXPECT_EQ(handler.content(), expected);
        EXPECT_EQ(handler.fontSize(), 0.0);
    }
    EXPECT_EQ(settings.textDefaultFontSize(), 12.0f);
}

TEST_F(TextDocumentHandlerTest, FailedRtfKeepsTheEarlierContent)
{
    ASSERT_TRUE(handler.load(R"({\rtf1\fs28 kept})", TextDocumentKind::Rtf, false));
    const TextContent kept = handler.content();

    test::MessageCapture log;
    EXPECT_FALSE(handler.load("not rtf", TextDocumentKind::Rtf, true));
    EXPECT_EQ(handler.lastError(), "Cannot parse RTF file: missing header");
    EXPECT_TRUE(log.contains(
        QtWarningMsg, "TextDocumentHandler: RTF parse error: Cannot parse RTF file: missing header"));
    EXPECT_EQ(handler.content(), kept);
    EXPECT_EQ(handler.fontSize(), 14.0);
    EXPECT_TRUE(handler.svgBody().empty());
    EXPECT_TRUE(handler.generateSvg().empty());
    EXPECT_EQ(settings.textDefaultFontSize(), 12.0f);
}

TEST_F(TextDocumentHandlerTest, ApplyFlagMakesTheDefaultSizeFollowTheDocument)
{
    ASSERT_TRUE(handler.load(R"({\rtf1\fs28 big\fs20 small})", TextDocumentKind::Rtf, false));
    EXPECT_EQ(settings.textDefaultFontSize(), 12.0f);
    ASSERT_TRUE(handler.load(R"({\rtf1\fs28 big\fs20 small})", TextDocumentKind::Rtf, true));
    EXPECT_EQ(handler.fontSize(), 14.0);
    EXPECT_EQ(settings.textDefaultFontSize(), 14.0f);
    // The head follows the setting.
    EXPECT_NE(handler.generateSvg().find("style=\"font-size: 4.9389;"), std::string::npos);
}

TEST_F(TextDocumentHandlerTest, PagesOfOtherContentAndStoredBodies)
{
    test::MessageCapture log;
    EXPECT_TRUE(handler.generateSvg().empty());
    EXPECT_TRUE(log.contains(QtWarningMsg, "TextDocumentHandler::generateSvg called with no content"));
    EXPECT_TRUE(handler.generateSvgFor(TextContent {}).empty());
    EXPECT_TRUE(log.contains(QtWarningMsg, "TextDocumentHandler::generateSvgFor: empty content"));

    TextContent centred;
    centred.paragraphs = {TextParagraph {{test::plainRun("x")}, "center"}};
    const std::string page = handler.generateSvgFor(centred);
    EXPECT_NE(page.find("style=\"font-size: 4.2333; text-align: center; shape-inside"), std::string::npos);
    EXPECT_TRUE(handler.svgBody().empty());

    handler.restoreSvg(" shape-inside: url(#text-bounds); white-space: pre-wrap\"></text>\n</svg>\n", 9.0);
    EXPECT_EQ(handler.fontSize(), 9.0);
    EXPECT_TRUE(handler.generateSvg().ends_with("white-space: pre-wrap\"></text>\n</svg>\n"));
    handler.clear();
    EXPECT_EQ(handler.fontSize(), 0.0);
    EXPECT_TRUE(handler.svgBody().empty());
    handler.setSvg("body");
    EXPECT_EQ(handler.svgBody(), "body");
}

TEST(HtmlTextReader, RewritesMarginsInsAndDecorationLines)
{
    const std::pair<const char *, const char *> cases[] = {
        {"<p STYLE='MARGIN-TOP:3PT'>", "<p style='MARGIN-TOP:4px'>"},
        {"<p style=\"font-size: 12pt; margin: 1.5pt 3pt\">",
            "<p style=\"font-size: 12pt; margin: 2px 4px\">"},
        {"<p style = \"margin-left:\n .75pt;\">", "<p style=\"margin-left:\n 1px;\">"},
        {"<p data-style='margin-top:3pt' title=\"style='x'\">",
            "<p data-style='margin-top:3pt' title=\"style='x'\">"},
        {"<INS>a</INS ><ins class=x>b</ins><inset>", "<u>a</u><u class=x>b</u><inset>"},
        {"style='Text-Decoration-Line : underline' x-text-decoration-line:",
            "style='text-decoration : underline' "
            "x-text-decoration-line:"},
    };
    for (const auto &[html, rewritten] : cases)
        EXPECT_EQ(prepareHtmlForImport(QString::fromUtf8(html)), QString::fromUtf8(rewritten)) << html;
}

TEST(HtmlTextReader, ReadsRunsAlignmentSizesAndGaps)
{
    const TextContent gap = TextDocumentHandler::parseHtml("<p style=\"margin-bottom:12pt\">a</p><p>b</p>");
    ASSERT_EQ(gap.paragraphs.size(), 2u);
    EXPECT_EQ(gap.gaps, std::vector<double> {2.0});
    EXPECT_FALSE(gap.fontSize.has_value());
    EXPECT_FALSE(gap.fontFamily.has_value());

    const TextContent styled = TextDocumentHandler::parseHtml(
        "<p>plain <INS>ins</INS> <span style='text-decoration-line: underline'>line</span></p>"
        "<p align=justify>j</p><p align=center>c</p><p align=right>r</p>"
        "<p><span style='font-size:14pt; font-family:Courier'>big</span><span "
        "style='font-size:9pt'>small</span></p>");
    ASSERT_EQ(styled.paragraphs.size(), 5u);
    std::vector<std::pair<std::string, bool>> underline;
    for (const TextRun &run : styled.paragraphs[0].runs)
        underline.emplace_back(run.text, run.underline);
    EXPECT_EQ(underline,
        (std::vector<std::pair<std::string, bool>> {
            {"plain ", false}, {"ins", true}, {" ", false}, {"line", true}}));
    // A run that names no family has none.
    EXPECT_FALSE(styled.paragraphs[0].runs[0].fontFamily.has_value());
    EXPECT_EQ(styled.paragraphs[0].alignment, "left");
    EXPECT_FALSE(styled.paragraphs[1].alignment.has_value());
    EXPECT_EQ(styled.paragraphs[2].alignment, "center");
    EXPECT_EQ(styled.paragraphs[3].alignment, "right");

    const auto &sized = styled.paragraphs[4].runs;
    ASSERT_EQ(sized.size(), 2u);
    EXPECT_EQ(sized[0].fontFamily, "Courier");
    EXPECT_EQ(sized[0].fontSize, 14.0);
    EXPECT_EQ(sized[1].fontSize, 9.0);
    EXPECT_EQ(styled.fontSize, 14.0);
    EXPECT_EQ(styled.gaps, std::vector<double>(4, 1.0));
}

}  // namespace
}  // namespace rv::text
