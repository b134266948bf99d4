/*
 * Drives Scriptalizer::processContent against a simulated service and checks both ends: the forms
 * the service received and the run texts left in the content. Runs in service fonts are collected
 * by font, joined with the separator into one request for each font, and the pieces of the answer
 * go back to the runs they came from. The fixture scans the fonts and points the request at the
 * simulator; a test then builds content, calls process and compares. The transport can be swapped,
 * which lets one test make the service fail partway through.
 */
#include "ScratchFolder.h"
#include "TextContentFixture.h"
#include "support/ScriptalizerSim.h"

#include "text_engine/CsvTable.h"
#include "text_engine/FontRegistry.h"
#include "text_engine/CurlTransport.h"
#include "text_engine/HttpTransport.h"
#include "text_engine/Merge.h"
#include "text_engine/Scriptalizer.h"
#include "text_engine/TextContent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace text_engine;
using text_engine::sim::ScriptalizerSim;

namespace {

const std::string kSep = kRunSeparator;
const std::string kSnake = "\xF0\x9F\x90\x8D";  // U+1F40D
const std::string kCat = "\xF0\x9F\x90\x88";  // U+1F408

class ContentScriptalizerTest : public ::testing::Test
{
protected:
    ContentScriptalizerTest()
        : registry(std::string(HANDWRITING_DATA_DIR))
    {
        // The fonts must be scanned before process runs, because processContent is handed this
        // registry to tell service fonts from the others.
        registry.scan();
        request.url = sim.url();
        request.quiet = false;
        request.errFrequency = 3;
    }

    ScriptalizeOutcome process(TextContent &content, HttpTransport transport = curlPost)
    {
        return Scriptalizer::processContent(content, registry, request, transport);
    }

    // "font:text" of every request the service received.
    std::vector<std::string> inputs() const
    {
        std::vector<std::string> texts;
        for (const auto &received : sim.requests())
            texts.push_back(received.form.at("FontName") + ":" + received.form.at("InputText"));
        return texts;
    }

    ScriptalizerSim sim;
    FontRegistry registry;
    ScriptalizerRequest request;
};

}  // namespace

TEST_F(ContentScriptalizerTest, ServiceFontRunsGetTheirAnswerPiecesInOrder)
{
    TextContent content;
    content.fontFamily = "Hand Fixture";
    // A run without a font of its own takes the content's family, so t1 goes out under Hand
    // Fixture. The Print Fixture run, the empty run and the run in an unknown font stay out of the
    // requests and keep their text.
    content.paragraphs.push_back(
        {{run("t1"), run("typed", "Print Fixture"), run("", "Hand Fixture")}, "left"});
    content.paragraphs.push_back(
        {{run("t2\\rx", "Hand Fixture"), run("p", "Pen Fixture"), run("q", "Unknown")}, {}});
    content.paragraphs[1].runs[0].underline = true;

    const ScriptalizeOutcome outcome = process(content);
    EXPECT_TRUE(outcome.ok);
    EXPECT_TRUE(outcome.changed);
    EXPECT_EQ(outcome.requests, 2);
    EXPECT_EQ(outcome.code, 0);
    // Three runs travel in two requests, because t1 and t2 share a font although they sit in
    // different paragraphs. The backslash and r inside t2 are sent as U+1F40D, which is still
    // there in the finished text.
    EXPECT_EQ(
        inputs(), (std::vector<std::string> {"HandFixture:t1" + kSep + "t2" + kSnake + "x", "PenFixture:p"}));
    EXPECT_EQ(sim.requests()[0].form.at("ErrFrequency"), "3");
    EXPECT_EQ(
        runTexts(content), (std::vector<std::string> {"T1", "typed", "", "T2" + kSnake + "X", "P", "q"}));
    // Only the text of a run is replaced; paragraph alignment and run styling survive the round
    // trip.
    EXPECT_EQ(content.paragraphs[0].alignment, "left");
    EXPECT_TRUE(content.paragraphs[1].runs[0].underline);
}

TEST_F(ContentScriptalizerTest, ContentWithoutServiceTextSendsNothing)
{
    TextContent content;
    content.paragraphs.push_back({{run("typed", "Print Fixture"), run("", "Hand Fixture"), run("none")}, {}});
    const ScriptalizeOutcome outcome = process(content);
    EXPECT_TRUE(outcome.ok);
    EXPECT_FALSE(outcome.changed);
    EXPECT_EQ(outcome.requests, 0);
    EXPECT_TRUE(sim.requests().empty());
    EXPECT_EQ(runTexts(content), (std::vector<std::string> {"typed", "", "none"}));
}

TEST_F(ContentScriptalizerTest, AFailedRequestLeavesEveryRunAsItWas)
{
    const struct Case
    {
        ScriptalizerSim::Mode mode;
        int code;
        std::string message;
    } cases[] = {
        {ScriptalizerSim::Mode::ServerError, 102, "HTTP 500"},
        {ScriptalizerSim::Mode::OneRunFewer, 105, "font PenFixture returned 1 runs, sent 2"},
        {ScriptalizerSim::Mode::EmptyOutput, 105, "empty OutputText for font PenFixture"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // The case before this one left the simulator failing, so it has to answer again before
        // the first font is sent.
        sim.setMode(ScriptalizerSim::Mode::Answer);
        TextContent content;
        // b1 and b2 share one request across two paragraphs, so a single piece coming back is
        // reported as 1 returned, 2 sent.
        content.paragraphs.push_back({{run("a", "Hand Fixture"), run("b1", "Pen Fixture")}, {}});
        content.paragraphs.push_back({{run("b2", "Pen Fixture")}, {}});
        // The first font is answered; the service fails the second.
        int calls = 0;
        const HttpTransport failSecond
            = [&](const std::string &url, const std::map<std::string, std::string> &form, double timeout) {
                  if (++calls == 2)
                      sim.setMode(c.mode);
                  return curlPost(url, form, timeout);
              };
        const ScriptalizeOutcome outcome = process(content, failSecond);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.requests, 2);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.message, c.message);
        // The answer for the first font arrived, yet "a" is not "A": nothing is kept unless the
        // request for every font succeeds.
        EXPECT_EQ(runTexts(content), (std::vector<std::string> {"a", "b1", "b2"}));
    }
}

TEST_F(ContentScriptalizerTest, SeparatorCharactersInAMergedValueDoNotShiftTheAnswers)
{
    // The cat character is tried inside the value, at its end, where it touches the separator that
    // follows, and at its start.
    const std::string values[] = {"x" + kCat + kCat + kCat + "y", "xy" + kCat, kCat + "xy"};
    for (const std::string &value : values) {
        SCOPED_TRACE(value);
        ScratchFolder scratch;
        const CsvTable table(scratch.write("rows.csv", "Name,City\n" + value + ",Oslo\n"));
        TextContent content;
        content.fontFamily = "Hand Fixture";
        content.paragraphs.push_back({{run("{{name}}")}, {}});
        content.paragraphs.push_back({{run("t2")}, {}});
        ASSERT_TRUE(Merge::preflight(content, &table, 1, true, nullptr, true).warnings.empty());
        // The cats survive the merge, so their absence from the result is the work of
        // processContent.
        ASSERT_EQ(runTexts(content)[0], value);

        const ScriptalizeOutcome outcome = process(content);
        EXPECT_TRUE(outcome.ok);
        EXPECT_EQ(runTexts(content), (std::vector<std::string> {"XY", "T2"}));
    }
    // The simulator keeps the requests of all three passes, so the last one belongs to the value
    // that starts with a cat.
    EXPECT_EQ(inputs().back(), "HandFixture:xy" + kSep + "t2");
}
