/*
 * Exercises the client that sends handwriting text to a conversion service and writes the answers
 * back into a document. Most tests parse a small SVG, process it against a simulated server, then
 * compare the requests received and the resulting document. Texts of one font are joined into a
 * single request and matched to their elements by position alone, so many tests guard the order
 * and number of runs. A recording transport replaces the network where addresses, timeouts or
 * exact answers matter. The last tests call the static run and request functions without a
 * document.
 */
#include "support/BlockingVariable.h"
#include "support/ScriptalizerSim.h"

#include "text_engine/Document.h"
#include "text_engine/FontRegistry.h"
#include "text_engine/Scriptalizer.h"

#include <gtest/gtest.h>

#include <functional>

using namespace text_engine;
using text_engine::sim::BlockingVariable;
using text_engine::sim::ScriptalizerSim;

namespace {

const std::string kSep = kRunSeparator;
const std::string kSnake = "\xF0\x9F\x90\x8D";  // U+1F40D
const std::string kCat = "\xF0\x9F\x90\x88";  // U+1F408

// The inkscape prefix has to be declared here because one of the bodies uses inkscape:label.
std::string svg(const std::string &body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\">"
        + body + "</svg>";
}

// Element text by id.
std::string textOf(const Document &document, const std::string &id)
{
    const std::optional<Element> element = document.find_by_id(id);
    // A missing element yields a readable marker, so the comparison fails with the id instead of
    // reading an empty optional.
    return element ? element->text() : "<missing " + id + ">";
}

// The tail is the text between an element's end tag and the next tag: in "<tspan>two</tspan>three"
// it is "three".
std::string tailOf(const Document &document, const std::string &id)
{
    const std::optional<Element> element = document.find_by_id(id);
    return element ? element->tail() : "<missing " + id + ">";
}

// A transport that answers from a function and records what it was given.
struct RecordingTransport
{
    struct Call
    {
        std::string url;
        std::map<std::string, std::string> form;
        double timeout = 0.0;
    };
    std::vector<Call> calls;
    // By default it answers as a working service does, with the simulator's own rewriting. Tests
    // replace it to produce failures or fixed bodies.
    std::function<HttpResponse(const Call &)> answer = [](const Call &call) {
        HttpResponse response;
        response.ok = true;
        response.status = 200;
        response.body = "<Status>OK</Status><OutputText>"
            + ScriptalizerSim::rewrite(call.form.at("InputText")) + "</OutputText>";
        return response;
    };

    // The returned function keeps a pointer to this object, which must therefore outlive the
    // client using it and stay where it is.
    HttpTransport function()
    {
        return
            [this](const std::string &url, const std::map<std::string, std::string> &form, double timeout) {
                // The call is recorded before it is answered, so the answer function sees the
                // stored entry and a test can inspect even a call that was answered with a
                // failure.
                calls.push_back({url, form, timeout});
                return answer(calls.back());
            };
    }
};

// A transfer that succeeded at HTTP level, so that the body alone decides the outcome.
HttpResponse okBody(const std::string &body)
{
    HttpResponse response;
    response.ok = true;
    response.status = 200;
    response.body = body;
    return response;
}

class ScriptalizerTest : public ::testing::Test
{
protected:
    ScriptalizerTest()
        : registry(std::string(HANDWRITING_DATA_DIR))
    {
        registry.scan();
        settings.script_url = sim.url();
        // Quiet mode would blank the codes and messages of several failures, which the tests want
        // to see.
        settings.script_quiet = false;
    }

    // Against the simulated service, or through `transport` when given.
    ScriptalizeResult run(Document &document, HttpTransport transport = {})
    {
        // Each call builds a new client, so no answers or counters carry over between runs. Tests
        // that need that state, such as those for reapply, create their own client.
        Scriptalizer client(settings, registry);
        // An empty function means "keep the client's own transport", which then talks to the
        // simulator through the configured URL.
        if (transport)
            client.transport = std::move(transport);
        return client.process(document);
    }

    // One string per request in order of arrival, as "FontName:InputText", so that a single
    // comparison covers fonts, texts, order and number of requests.
    std::vector<std::string> inputs() const
    {
        std::vector<std::string> texts;
        for (const auto &request : sim.requests())
            texts.push_back(request.form.at("FontName") + ":" + request.form.at("InputText"));
        return texts;
    }

    ScriptalizerSim sim;
    FontRegistry registry;
    RenderSettings settings;
};

// The family is given once as an attribute and once as a quoted style value. Both must lead to the
// same service font, and the second text sits in a group so that nesting is covered too.
const std::string kTwoTexts = svg("<text id=\"t1\" font-family=\"Hand Fixture\">t1</text>"
                                  "<g><text id=\"t2\" style=\"font-family:'Hand Fixture'\">t2</text></g>");

}  // namespace

TEST_F(ScriptalizerTest, SwitchedOffSendsNothing)
{
    const struct Case
    {
        bool enable;
        int mode;
    } cases[] = {{true, 0}, {true, 2}, {false, 1}};
    // Requests need both the enable flag and mode 1. Being switched off is a success with nothing
    // changed, not an error.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.enable) + " " + std::to_string(c.mode));
        settings.script_enable = c.enable;
        settings.script_mode = c.mode;
        Document document = Document::parse(kTwoTexts);
        const ScriptalizeResult result = run(document);
        EXPECT_TRUE(result.ok);
        EXPECT_FALSE(result.changed);
        EXPECT_EQ(result.requests, 0);
        // The comparison is with a parsed and serialized copy, because writing a document out need
        // not reproduce the source text byte for byte.
        EXPECT_EQ(document.to_string(), Document::parse(kTwoTexts).to_string());
    }
    EXPECT_TRUE(sim.requests().empty());
}

TEST_F(ScriptalizerTest, DocumentsWithoutServiceTextSendNothing)
{
    // Unicode spaces and separators as well as the cat sign count as blank, so a text made up of
    // them is not worth a request.
    const std::string blanks = "\t \xC2\xA0\xE2\x80\x80\xE2\x80\xA8\xE3\x80\x80" + kCat + "\xE2\x80\xAF";
    // The rows cover a font the service does not know, blank text, an excluded layer, the ignore
    // attribute, hidden text and a parent that is not searched. A visible text inside a group with
    // display:none stays hidden, since display cannot be undone further down.
    for (const std::string &body : std::vector<std::string> {
             "<text font-family=\"Print Fixture\">typed</text><text>no family</text>",
             "<text font-family=\"Hand Fixture\">" + blanks
                 + "</text><text font-family=\"Hand Fixture\"> </text>",
             // A group's family does not reach its text.
             "<g font-family=\"Hand Fixture\"><text>typed</text></g>",
             "<g inkscape:label=\"strokefont\"><text font-family=\"Hand Fixture\">drawn</text></g>",
             "<text font-family=\"Hand Fixture\" strokefont-ignore=\"1\">kept</text>",
             "<text font-family=\"Hand Fixture\" display=\"none\">hidden</text>",
             "<g style=\"display:none\"><text font-family=\"Hand Fixture\" "
             "visibility=\"visible\">x</text></g>",
             "<rect font-family=\"Hand Fixture\"><text font-family=\"Hand Fixture\">x</text></rect>",
         }) {
        SCOPED_TRACE(body);
        Document document = Document::parse(svg(body));
        const ScriptalizeResult result = run(document);
        EXPECT_TRUE(result.ok);
        EXPECT_FALSE(result.changed);
        EXPECT_EQ(result.requests, 0);
        EXPECT_EQ(document.to_string(), Document::parse(svg(body)).to_string());
    }
    EXPECT_TRUE(sim.requests().empty());
}

TEST_F(ScriptalizerTest, RunsOfOneFontTravelInOneRequestAndReturnInOrder)
{
    Document document = Document::parse(kTwoTexts);
    const ScriptalizeResult result = run(document);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(result.requests, 1);
    EXPECT_EQ(result.code, 0);
    // No element ids travel with the text. The first run of the answer goes to the first text and
    // the second to the next, so "t1" and "t2" must be sent in document order.
    EXPECT_EQ(inputs(), std::vector<std::string> {"HandFixture:t1" + kSep + "t2"});
    EXPECT_EQ(sim.requests()[0].form.at("ErrFrequency"), "0");
    EXPECT_EQ(textOf(document, "t1"), "T1");
    EXPECT_EQ(textOf(document, "t2"), "T2");
}

TEST_F(ScriptalizerTest, TailsBelongToTheEnclosingTextsFont)
{
    // The mistakes setting travels as the ErrFrequency form field, checked below as "3".
    settings.script_mistakes = 3;
    Document document
        = Document::parse(svg("<text id=\"a\" font-family=\"Hand Fixture\">one"
                              "<tspan id=\"b\" style=\"font-family:Pen Fixture\">two</tspan>three"
                              "<tspan id=\"c\">four</tspan></text>tail"
                              "<flowRoot id=\"f\" font-family=\"Pen Fixture\"><flowRegion><rect/>"
                              "</flowRegion><flowPara id=\"p\">five<flowSpan id=\"s\" "
                              "font-family=\"Hand Fixture\">six</flowSpan></flowPara></flowRoot>"));
    const ScriptalizeResult result = run(document);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.requests, 2);
    // Fonts are requested in the order they first appear, and each font gathers its runs in
    // document order. "three" follows a Pen tspan but belongs to the surrounding Hand text, and
    // "four" takes over that text's family because its tspan names none.
    EXPECT_EQ(inputs(),
        (std::vector<std::string> {
            "HandFixture:one" + kSep + "three" + kSep + "four" + kSep + "tail" + kSep + "six",
            "PenFixture:two" + kSep + "five"}));
    EXPECT_EQ(sim.requests()[0].form.at("ErrFrequency"), "3");
    EXPECT_EQ(textOf(document, "a"), "ONE");
    EXPECT_EQ(textOf(document, "b"), "TWO");
    EXPECT_EQ(tailOf(document, "b"), "THREE");
    EXPECT_EQ(textOf(document, "c"), "FOUR");
    // The outermost text's tail is looked up in the text's own family.
    EXPECT_EQ(tailOf(document, "a"), "TAIL");
    EXPECT_EQ(textOf(document, "p"), "FIVE");
    EXPECT_EQ(textOf(document, "s"), "SIX");
}

TEST_F(ScriptalizerTest, AnInvisibleGroupIsSearchedForTextMadeVisibleAgain)
{
    Document document
        = Document::parse(svg("<g visibility=\"hidden\">"
                              "<text id=\"v\" font-family=\"Hand Fixture\" visibility=\"visible\">v</text>"
                              "<text id=\"h\" font-family=\"Hand Fixture\">h</text></g>"));
    ASSERT_TRUE(run(document).ok);
    // Unlike display:none, a hidden visibility can be overridden by a descendant, so the group may
    // not be skipped as a whole. Only "v" is sent, and "h" keeps its lower case.
    EXPECT_EQ(inputs(), std::vector<std::string> {"HandFixture:v"});
    EXPECT_EQ(textOf(document, "v"), "V");
    EXPECT_EQ(textOf(document, "h"), "h");
}

TEST_F(ScriptalizerTest, LineBreaksTravelAsTheServiceMarker)
{
    // Two spellings of a break: a backslash followed by the letter r, and a real carriage return.
    // The latter is written as a character reference because an XML parser turns a raw one into a
    // line feed.
    Document document
        = Document::parse(svg("<text id=\"t\" font-family=\"Hand Fixture\">ab\\rcd&#13;e</text>"));
    const ScriptalizeResult result = run(document);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(inputs(), std::vector<std::string> {"HandFixture:ab" + kSnake + "cd" + kSnake + "e"});
    // The marker is not turned back into a carriage return, so the document holds the snake sign
    // after processing.
    EXPECT_EQ(textOf(document, "t"), "AB" + kSnake + "CD" + kSnake + "E");
}

TEST_F(ScriptalizerTest, SeparatorsInsideARunDoNotShiftTheAnswers)
{
    // A merged value may carry the separator; the runs must still line up.
    Document document = Document::parse(svg("<text id=\"t1\" font-family=\"Hand Fixture\">a" + kSep
        + "b</text>"
          "<text id=\"t2\" font-family=\"Hand Fixture\">c</text>"));
    const ScriptalizeResult result = run(document);
    ASSERT_TRUE(result.ok) << result.message;
    // Sent unfiltered, the two texts would look like three runs, "a", "b" and "c", and "C" would
    // never reach the second element. The separator inside the first text is removed before
    // joining, which leaves two.
    EXPECT_EQ(inputs(), std::vector<std::string> {"HandFixture:ab" + kSep + "c"});
    EXPECT_EQ(textOf(document, "t1"), "AB");
    EXPECT_EQ(textOf(document, "t2"), "C");
}

TEST_F(ScriptalizerTest, TrailingBlanksOfTheAnswerAreDropped)
{
    sim.setMode(ScriptalizerSim::Mode::Padded);
    Document document = Document::parse(kTwoTexts);
    ASSERT_TRUE(run(document).ok);
    // Trimming applies to the end of the whole output, not to each run. Leading padding therefore
    // survives and ends up in the first element.
    EXPECT_EQ(textOf(document, "t1"), " \nT1");
    EXPECT_EQ(textOf(document, "t2"), "T2");
}

TEST_F(ScriptalizerTest, FailuresLeaveTheDocumentAsItWas)
{
    const struct Case
    {
        ScriptalizerSim::Mode mode;
        bool closedPort;
        int code;
        std::string message;
        // True where quiet mode clears the code and message. Answers of the wrong shape, code 105,
        // are reported even then.
        bool quietable;
    } cases[] = {
        {ScriptalizerSim::Mode::ServerError, false, 102, "HTTP 500", true},
        {ScriptalizerSim::Mode::StatusWord, false, 103, "BUSY", true},
        {ScriptalizerSim::Mode::NoStatus, false, 103, "", true},
        {ScriptalizerSim::Mode::Answer, true, 100, "Couldn't connect to server", true},
        {ScriptalizerSim::Mode::OneRunFewer, false, 105, "font HandFixture returned 1 runs, sent 2", false},
        {ScriptalizerSim::Mode::EmptyOutput, false, 105, "empty OutputText for font HandFixture", false},
    };
    // A port nobody listens on: bound and closed again.
    std::string closedUrl;
    {
        // The inner scope ends the server's life while its address is kept, which gives a
        // connection that is refused without leaving the machine.
        ScriptalizerSim gone;
        closedUrl = gone.url();
    }
    for (const Case &c : cases) {
        for (const bool quiet : {false, true}) {
            SCOPED_TRACE(c.message + (quiet ? " quiet" : ""));
            sim.setMode(c.mode);
            settings.script_quiet = quiet;
            // Mode, quiet flag and address are set anew on every pass, because the fixture is
            // shared by the whole table.
            settings.script_url = c.closedPort ? closedUrl : sim.url();
            Document document = Document::parse(kTwoTexts);
            const ScriptalizeResult result = run(document);
            EXPECT_FALSE(result.ok);
            EXPECT_FALSE(result.changed);
            // An attempt is counted even if the connection fails.
            EXPECT_EQ(result.requests, 1);
            // Quiet mode hides only the report: ok stays false in either case, so a caller can
            // still tell that nothing was converted.
            const bool silent = quiet && c.quietable;
            EXPECT_EQ(result.code, silent ? 0 : c.code);
            EXPECT_EQ(result.message, silent ? "" : c.message);
            EXPECT_EQ(document.to_string(), Document::parse(kTwoTexts).to_string());
        }
    }
}

TEST_F(ScriptalizerTest, AFailureEndsTheBatchBeforeAnyWriteBack)
{
    RecordingTransport transport;
    // The Hand request succeeds and the Pen request then reports DOWN. The valid answer already
    // received must not be written, since a document is either converted completely or left alone.
    transport.answer = [](const RecordingTransport::Call &call) {
        if (call.form.at("FontName") == "PenFixture")
            return okBody("<Status>DOWN</Status>");
        return okBody("<Status>OK</Status><OutputText>X</OutputText>");
    };
    const std::string text = svg("<text id=\"h\" font-family=\"Hand Fixture\">h</text>"
                                 "<text id=\"p\" font-family=\"Pen Fixture\">p</text>"
                                 "<text id=\"h2\" font-family=\"Print Fixture\">q</text>");
    Document document = Document::parse(text);
    // The client is kept here, unlike in run(), because reapply works on what the last process
    // call left behind.
    Scriptalizer client(settings, registry);
    client.transport = transport.function();
    const ScriptalizeResult result = client.process(document);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.code, 103);
    EXPECT_EQ(result.message, "DOWN");
    // Hand and Pen were asked. The Print text adds no request, as its font is not one of the
    // service's.
    EXPECT_EQ(result.requests, 2);
    EXPECT_EQ(document.to_string(), Document::parse(text).to_string());
    // Nothing from the failed batch is written by a later reapply either.
    client.reapply(document);
    EXPECT_EQ(document.to_string(), Document::parse(text).to_string());
}

TEST_F(ScriptalizerTest, BlockedLiveRequestsReachOnlyLoopback)
{
    const BlockingVariable blocked("1");
    RecordingTransport transport;
    // An empty address selects the built-in endpoint, which is not loopback and so has to be
    // refused while blocking is on.
    settings.script_url.clear();
    {
        Document document = Document::parse(kTwoTexts);
        const ScriptalizeResult result = run(document, transport.function());
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.code, 104);
        EXPECT_EQ(result.message, "Live scriptalizer requests are blocked: endpoint is not loopback");
        // The refusal comes before the transport is called: no request is counted and none is
        // recorded.
        EXPECT_EQ(result.requests, 0);
    }
    EXPECT_TRUE(transport.calls.empty());

    // All three loopback spellings must pass: IPv4, bracketed IPv6 and the host name in whatever
    // case. The recording transport answers, so no server has to listen at these addresses.
    const std::string port = std::to_string(sim.port());
    for (const std::string &url : std::vector<std::string> {"http://127.0.0.1:" + port + "/a",
             "http://[::1]:" + port + "/b", std::string("http://LOCALHOST/c")}) {
        SCOPED_TRACE(url);
        settings.script_url = url;
        Document document = Document::parse(kTwoTexts);
        EXPECT_TRUE(run(document, transport.function()).ok);
        EXPECT_EQ(transport.calls.back().url, url);
    }

    // The value "0" counts as not blocked. The built-in endpoint is then chosen, but still only
    // reaches the recording transport.
    const BlockingVariable notBlocked("0");
    settings.script_url.clear();
    settings.script_timeout = 7.5;
    Document document = Document::parse(kTwoTexts);
    EXPECT_TRUE(run(document, transport.function()).ok);
    EXPECT_EQ(transport.calls.back().url, kScriptalizerEndpoint);
    EXPECT_EQ(transport.calls.back().timeout, 7.5);
    // rfind from position 0 tests for a prefix: the built-in endpoint must use HTTPS.
    EXPECT_EQ(std::string(kScriptalizerEndpoint).rfind("https://", 0), 0u);
}

TEST_F(ScriptalizerTest, ReapplyWritesTheLastAnswersIntoAFreshDocument)
{
    Scriptalizer client(settings, registry);
    Document processed = Document::parse(kTwoTexts);
    ASSERT_TRUE(client.process(processed).changed);
    Document fresh = Document::parse(kTwoTexts);
    // Reapplying uses the stored answers and sends nothing, which the two request counts below
    // confirm. The fresh document needs the same texts in the same order, since runs are matched
    // by position.
    client.reapply(fresh);
    EXPECT_EQ(fresh.to_string(), processed.to_string());
    EXPECT_EQ(client.requests(), 1);
    EXPECT_EQ(sim.requests().size(), 1u);

    const std::string typed = svg("<text font-family=\"Print Fixture\">t1</text>");
    Document unchanged = Document::parse(typed);
    // A document without service text is processed successfully but replaces the stored answers
    // with none, so the reapply that follows must not bring back those of the first document.
    ASSERT_TRUE(client.process(unchanged).ok);
    Document other = Document::parse(kTwoTexts);
    client.reapply(other);
    EXPECT_EQ(other.to_string(), Document::parse(kTwoTexts).to_string());
}

TEST_F(ScriptalizerTest, FamiliesResolveToServiceFontsForTheContentForm)
{
    Scriptalizer client(settings, registry);
    client.addRunFor("Print Fixture", "typed");
    client.addRunFor("Hand Fixture", "x\ry");
    // The lookup takes the bare family name. Quotes from a style value have to be stripped by the
    // caller, otherwise the family is not found and the run is dropped.
    client.addRunFor("'Hand Fixture'", "ignored: quotes are not the element's");
    EXPECT_EQ(client.runTable(), (RunTable {{"HandFixture", "x" + kSnake + "y"}}));
    // No request was made in between, so the runs come back as they were queued, with the line
    // break already encoded. Each run is handed out once, and a family that resolves to no service
    // font yields nothing.
    EXPECT_EQ(client.nextRunFor("Hand Fixture"), "x" + kSnake + "y");
    EXPECT_EQ(client.nextRunFor("Hand Fixture"), std::nullopt);
    EXPECT_EQ(client.nextRunFor("Print Fixture"), std::nullopt);
}

TEST(ScriptalizerRuns, JoinCountAndSplit)
{
    RunTable table;
    Scriptalizer::joinRuns(table, "F", "a");
    Scriptalizer::joinRuns(table, "G", "");
    Scriptalizer::joinRuns(table, "F", "b");
    Scriptalizer::joinRuns(table, "F", "");
    // Fonts keep the order of their first run. The empty third run of F shows only as a closing
    // separator, and it must not be lost, or the answers would no longer match the elements.
    EXPECT_EQ(table, (RunTable {{"F", "a" + kSep + "b" + kSep}, {"G", ""}}));

    RunCursors cursors;
    EXPECT_EQ(Scriptalizer::nextRun(table, cursors, "F"), "a");
    EXPECT_EQ(Scriptalizer::nextRun(table, cursors, "F"), "b");
    EXPECT_EQ(Scriptalizer::nextRun(table, cursors, "F"), "");
    EXPECT_EQ(Scriptalizer::nextRun(table, cursors, "F"), std::nullopt);
    // An empty text is one empty run; every font has its own cursor.
    EXPECT_EQ(Scriptalizer::nextRun(table, cursors, "G"), "");
    EXPECT_EQ(Scriptalizer::nextRun(table, cursors, "G"), std::nullopt);
    EXPECT_EQ(Scriptalizer::nextRun(table, cursors, "H"), std::nullopt);
    // A negative cursor must give nothing instead of reading before the first run.
    cursors["F"] = -1;
    EXPECT_EQ(Scriptalizer::nextRun(table, cursors, "F"), std::nullopt);

    // The count is the number of separators plus one: two separators alone enclose three empty
    // runs. Two cat signs are no separator, neither alone nor directly after a real one.
    const struct Case
    {
        std::string text;
        int runs;
    } cases[] = {
        {"", 1},
        {"abc", 1},
        {kSep, 2},
        {kSep + kSep, 3},
        {kSep + kCat + kCat, 2},
        {kCat + kCat, 1},
        {"a" + kSep + "b" + kSep + "c", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(countRuns(c.text), c.runs);
    }
}

TEST(ScriptalizerRuns, EncodedForTheService)
{
    const struct Case
    {
        std::string text;
        // Every spelling of a line break becomes the snake sign, while a line feed after a
        // carriage return stays. Separators and cat signs are removed because they would disturb
        // the run count. A token's backslash keeps its joiner, so the "r" behind it remains a
        // letter, and malformed bytes pass unchanged.
        std::string sent;
    } cases[] = {
        {"a\rb", "a" + kSnake + "b"},
        {"a\\rb", "a" + kSnake + "b"},
        {"a" + kSnake + "b", "a" + kSnake + "b"},
        {"a\r\nb", "a" + kSnake + "\nb"},
        {"{{\\}}r", "\\\xE2\x81\xA0r"},
        {"x" + kSep + "y" + kCat, "xy"},
        {"\xFF\xE2", "\xFF\xE2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Scriptalizer::encodeNewlines(c.text), c.sent);
    }
}

TEST(ScriptalizerRequests, BlankEntriesAreSkippedAndContentIsSent)
{
    const std::string blanks = "\t\n\v\f\r \xC2\x85\xC2\xA0" + kCat + "\xE2\x80\x80\xE2\x80\x8A\xE2\x80\xA8"
        + "\xE2\x80\xA9\xE2\x80\xAF\xE3\x80\x80";
    // The first two entries are blank. A stray byte, a lone line break marker and a zero width
    // space are not, so three of the five entries are sent.
    RunTable table {
        {"Empty", ""}, {"Blank", blanks}, {"Stray", "\xFF"}, {"Snake", kSnake}, {"Zws", "\xE2\x80\x8B"}};
    RecordingTransport transport;
    ScriptalizerRequest request;
    request.url = "http://127.0.0.1/x";
    const ScriptalizeOutcome outcome = Scriptalizer::requestRuns(table, request, transport.function());
    EXPECT_TRUE(outcome.ok);
    EXPECT_TRUE(outcome.changed);
    EXPECT_EQ(outcome.requests, 3);
    ASSERT_EQ(transport.calls.size(), 3u);
    EXPECT_EQ(transport.calls[0].form.at("FontName"), "Stray");
    EXPECT_EQ(transport.calls[1].form.at("FontName"), "Snake");
    EXPECT_EQ(transport.calls[2].form.at("FontName"), "Zws");
    // A skipped entry keeps its text. Only entries that were sent are replaced by their answers.
    EXPECT_EQ(table[1].second, blanks);
}

TEST(ScriptalizerRequests, AnswersAreReadByteForByteBetweenTheFirstTags)
{
    const struct Case
    {
        std::string body;
        bool ok;
        int code;
        // The entry's new text when the request succeeds, otherwise the error message.
        std::string result;
    } cases[] = {
        {"<Status>OK</Status><OutputText>&amp; x</OutputText>", true, 0, "&amp; x"},
        {"<OutputText>y</OutputText><Status>OK</Status><Status>NO</Status>", true, 0, "y"},
        {"<Status>ok</Status><OutputText>y</OutputText>", false, 103, "ok"},
        {"<Status>OK </Status><OutputText>y</OutputText>", false, 103, "OK "},
        {"</Status><Status>OK</Status><OutputText>y</OutputText>", false, 103, ""},
        {"<Status>OK</Status>", false, 105, "empty OutputText for font F"},
        {"<Status>OK</Status><OutputText> \n</OutputText>", false, 105, "empty OutputText for font F"},
        {"<Status>OK</Status><OutputText>\ta \n</OutputText>", true, 0, "\ta"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        RunTable table {{"F", "x"}};
        ScriptalizerRequest request;
        request.url = "http://127.0.0.1/x";
        // The table checks codes and messages, so failures must not be silenced.
        request.quiet = false;
        const ScriptalizeOutcome outcome = Scriptalizer::requestRuns(
            table, request, [&](const std::string &, const std::map<std::string, std::string> &, double) {
                return okBody(c.body);
            });
        EXPECT_EQ(outcome.ok, c.ok);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(c.ok ? table[0].second : outcome.message, c.result);
    }
}

TEST(ScriptalizerRequests, AnEmptyTransportIsAProgrammingError)
{
    RunTable table {{"F", "x"}};
    ScriptalizerRequest request;
    request.url = "http://127.0.0.1/x";
    // The entry has content, so a request is due and the empty function really gets called. Here
    // it is not replaced by a default as in the fixture's run().
    EXPECT_THROW(Scriptalizer::requestRuns(table, request, HttpTransport()), std::bad_function_call);
}
