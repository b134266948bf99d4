// The edited-box render: its job, its failures, the request it renders with
// and its key hashes, through hooks and once through the real engine.

#include "templateeditor/EditedBoxRender.h"

#include "templateeditor/BoxRenderKeys.h"

#include "EditSessionFixture.h"
#include "ExecutorTurns.h"

#include "template/TemplateSvgWriter.h"
#include "text/EnginePaths.h"
#include "text/TextEngineExecutor.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using namespace rv::tmpl;
using namespace rv::templateeditor;

namespace {

// The view box has 100 units for 100 mm, so path coordinates read directly as millimetres.
const std::string kDrawing = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                             "viewBox=\"0 0 100 100\"><path d=\"M 10 10 L 20 20\" stroke=\"#000000\" "
                             "fill=\"none\"/></svg>";

// Holds one box, the request made from it and what the recording hook last saw. Tests adjust
// request_ or host_ first and then call run(), which returns the finished result.
class EditedBoxRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rv::text::resetForTests(std::nullopt);
        rv::text::TextEngineExecutor::instance().reset();
        // The 9 is the font generation that must come back in the result's key.
        request_ = makeStrokeEditRequest(3, 4, 5, box_, host_.context, 9);
        request_.text = QStringLiteral("Hello");
        request_.box = box_;
        request_.page = {210, 297, 10, 10, 10, 10};
        // A test that changes host_.context afterwards assigns it here again, so that the request
        // renders with the change.
        request_.renderContext = host_.context;
        request_.boxRect = box_.rect;
    }

    void TearDown() override { rv::text::TextEngineExecutor::instance().reset(); }

    // Renders request_ and waits for the answer. Without an answer it records a failure and
    // returns a default result, so the calling test goes on without reading an empty optional.
    StrokeEditResult run(const StrokeEditRenderHooks &hooks)
    {
        std::optional<StrokeEditResult> result;
        renderEditedBox(
            host_, request_, [&result](StrokeEditResult r) { result = std::move(r); }, hooks);
        // The callback writes to a local variable, so the queue has to be drained before this
        // function returns.
        runExecutorUntilIdle();
        EXPECT_TRUE(result.has_value());
        return result ? *result : StrokeEditResult {};
    }

    // A hook that keeps what it was asked to render.
    StrokeEditRenderHooks recording(rv::text::TextRenderResult answer)
    {
        StrokeEditRenderHooks hooks;
        // The answer is captured by value because the hook outlives this function's parameter.
        hooks.render = [this, answer](const std::string &svg, const rv::text::TextRenderRequest &options) {
            renderedSvg_ = svg;
            renderedOptions_ = options;
            return answer;
        };
        return hooks;
    }

    static rv::text::TextRenderResult drawn()
    {
        rv::text::TextRenderResult result;
        result.ok = true;
        result.svg = kDrawing;
        return result;
    }

    TestHost host_;
    TextBox box_ = makeBox("rv-tb-1", {20, 30, 100, 40}, "Hello");
    StrokeEditRequest request_;
    std::string renderedSvg_;
    rv::text::TextRenderRequest renderedOptions_;
};

}  // namespace

TEST_F(EditedBoxRenderTest, ShutDownExecutorAnswersBeforeReturning)
{
    // Invokes the application's quit signal directly, so its receivers run at once while the test
    // process keeps going.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    // Moves the current generation on, so that the 9 checked below can only come from the request.
    rv::text::TextEngineExecutor::instance().bumpFontGeneration();
    std::optional<StrokeEditResult> result;
    // Nothing drains the executor here: the callback has to run within the call itself.
    renderEditedBox(host_, request_, [&result](StrokeEditResult r) { result = std::move(r); });
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->failed);
    EXPECT_EQ(result->error, QStringLiteral("The text engine is shut down"));
    EXPECT_EQ(result->key, request_.key());
    EXPECT_EQ(result->key.fontGeneration, 9u);
    EXPECT_EQ(result->layout, nullptr);
}

TEST_F(EditedBoxRenderTest, FailuresBecomeMessages)
{
    StrokeEditRenderHooks throwing;
    throwing.render
        = [](const std::string &, const rv::text::TextRenderRequest &) -> rv::text::TextRenderResult {
        // The text of a std::exception is appended to the general message.
        throw std::runtime_error("x");
    };
    StrokeEditResult result = run(throwing);
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.error, QStringLiteral("Text render failed: x"));
    EXPECT_EQ(result.key, request_.key());
    EXPECT_EQ(result.elapsedMs, 0.0);

    // A thrown int carries no text, so the message stands without a colon or detail.
    throwing.render = [](const std::string &,
                          const rv::text::TextRenderRequest &) -> rv::text::TextRenderResult { throw 7; };
    EXPECT_EQ(run(throwing).error, QStringLiteral("Text render failed"));

    rv::text::TextRenderResult fatal;
    // Both flags are set to show that fatal outweighs ok.
    fatal.fatal = true;
    fatal.ok = true;
    EXPECT_EQ(run(recording(fatal)).error, QStringLiteral("Text render failed"));
    // An error text supplied by the renderer replaces the general message.
    fatal.error = "No font folder";
    EXPECT_EQ(run(recording(fatal)).error, QStringLiteral("No font folder"));

    // A failed render still carries the composition map.
    EXPECT_EQ(run(recording(fatal)).compositionMap.textLength(), 5);
}

TEST_F(EditedBoxRenderTest, UnreadableOutputFailsSoTheBoxShowsAsPlainText)
{
    // The renderer reports success, but its output cannot be read as a drawing, and that alone
    // makes the result a failure.
    rv::text::TextRenderResult garbage;
    garbage.ok = true;
    garbage.svg = "this is no svg <<<";
    const StrokeEditResult result = run(recording(garbage));
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.error, QStringLiteral("Text render failed"));
    EXPECT_TRUE(result.polygons.isEmpty());

    // Empty output with ok set is different from garbage: nothing was drawn, which is a valid
    // result without polygons.
    rv::text::TextRenderResult empty;
    empty.ok = true;
    const StrokeEditResult nothingDrawn = run(recording(empty));
    EXPECT_FALSE(nothingDrawn.failed);
    EXPECT_TRUE(nothingDrawn.polygons.isEmpty());
}

TEST_F(EditedBoxRenderTest, RendersTheComposedPageWithTheBoxesOwnRequest)
{
    // Both settings are meant to be overridden: the box's own request has to arrive with overflow
    // 2 and data merging off, which leaves {{name}} as typed.
    host_.context.options.overflow = 4;
    host_.context.options.dataMergeEnabled = true;
    request_.renderContext = host_.context;
    request_.text = QStringLiteral("Dear {{name}}");
    request_.preeditPosition = 4;
    request_.preeditText = QStringLiteral("!");
    StrokeEditRenderHooks hooks = recording(drawn());
    std::int64_t now = 1000;
    // Each reading is 2,500,000 ns after the one before, so a start and an end reading one step
    // apart give 2.5 ms.
    hooks.clock = [&now] { return now += 2500000; };
    const StrokeEditResult result = run(hooks);
    EXPECT_FALSE(result.failed) << result.error.toStdString();
    // The angle brackets show that the preedit text was written into the same run, directly after
    // "Dear".
    EXPECT_NE(renderedSvg_.find(">Dear! {{name}}<"), std::string::npos) << renderedSvg_;
    EXPECT_NE(renderedSvg_.find("<svg"), std::string::npos);
    EXPECT_EQ(renderedOptions_.overflow, 2);
    EXPECT_FALSE(renderedOptions_.dataMergeEnabled);
    EXPECT_FALSE(renderedOptions_.defectsEnabled);
    EXPECT_TRUE(renderedOptions_.csvPath.empty());
    // The seed depends on the box's id as well as on the context's seed.
    EXPECT_EQ(renderedOptions_.seed, boxSeed(host_.context.seed, "rv-tb-1"));
    EXPECT_DOUBLE_EQ(result.elapsedMs, 2.5);
    ASSERT_EQ(result.polygons.size(), 1);
    EXPECT_EQ(result.polygons.front().front(), QPointF(10, 10));
    // No layout record for the box: drawn, but without caret geometry.
    EXPECT_EQ(result.layout, nullptr);
    // The preedit splits the text in three: "Dear", "!" and " {{name}}".
    EXPECT_EQ(result.compositionMap.entries().size(), 3u);
}

TEST_F(EditedBoxRenderTest, JobsQueueUnderTheirKey)
{
    int answered = 0;
    StrokeEditRenderHooks mine = recording(drawn());
    mine.jobKey = QStringLiteral("rv-stroke-edit-1");
    renderEditedBox(
        host_, request_, [&answered](StrokeEditResult) { ++answered; }, mine);
    // This job has the default key. It would add 10, so a sum of 1 proves that the first job ran
    // and this one did not.
    renderEditedBox(
        host_, request_, [&answered](StrokeEditResult) { answered += 10; }, recording(drawn()));
    // Keys match as a whole: the job under "rv-stroke-edit-1" survives although its key begins
    // with the cancelled one.
    rv::text::TextEngineExecutor::instance().cancelJobsForKey(QStringLiteral("rv-stroke-edit"));
    runExecutorUntilIdle();
    EXPECT_EQ(answered, 1);
}

TEST_F(EditedBoxRenderTest, BoxHashesFollowLengthsAndStyle)
{
    // The context is read at the time of each call, so changes made to host_ further down reach
    // the later requests but not base.
    const auto request
        = [this](const TextBox &box) { return makeStrokeEditRequest(1, 0, 0, box, host_.context, 0); };
    const StrokeEditRequest base = request(box_);
    EXPECT_EQ(base.boxId, QStringLiteral("rv-tb-1"));
    EXPECT_EQ(base.serial, 1u);

    TextBox longer = box_;
    longer.paragraphs[0].spans[0].text = "Hello!";
    TextBox replaced = box_;
    // As long as "Hello", so both hashes stay the same: they follow the length of the text, not
    // its letters.
    replaced.paragraphs[0].spans[0].text = "Jello";
    TextBox bigger = box_;
    bigger.paragraphs[0].spans[0].fontSizePt = 12.5;
    TextBox nearlySame = box_;
    // A difference this small must not change the hash, or rounding noise would count as a change
    // of the box.
    nearlySame.paragraphs[0].spans[0].fontSizePt = 12.0000001;

    EXPECT_NE(request(longer).boxHash, base.boxHash);
    EXPECT_EQ(request(longer).boxStyleHash, base.boxStyleHash);
    EXPECT_EQ(request(replaced).boxHash, base.boxHash);
    EXPECT_EQ(request(replaced).boxStyleHash, base.boxStyleHash);
    EXPECT_NE(request(bigger).boxHash, base.boxHash);
    EXPECT_NE(request(bigger).boxStyleHash, base.boxStyleHash);
    EXPECT_EQ(request(nearlySame).boxHash, base.boxHash);

    TextBox otherId = box_;
    // The id counts toward the context hash and not the box hash, just as the render seed is
    // derived from it.
    otherId.id = "rv-tb-2";
    EXPECT_EQ(request(otherId).boxHash, base.boxHash);
    EXPECT_NE(request(otherId).contextHash, base.contextHash);
    // Defects are switched off for the edited box anyway, so this option must not change the key.
    host_.context.options.defectsEnabled = !host_.context.options.defectsEnabled;
    EXPECT_EQ(request(box_).contextHash, base.contextHash);
    host_.context.signatureGeneration += 1;
    EXPECT_NE(request(box_).contextHash, base.contextHash);
}

// Through the real engine and a built-in font.
TEST_F(EditedBoxRenderTest, TheRealEngineDrawsTwoParagraphsWithTheirLayout)
{
    // Gives the box a second paragraph to go with the second line of the edit text.
    request_.box.paragraphs.push_back(request_.box.paragraphs.front());
    request_.text = QStringLiteral("Hello\nWorld");
    request_.pxPerMm = 4.0;
    // Empty hooks leave the rendering to the engine itself.
    const StrokeEditResult result = run({});
    ASSERT_FALSE(result.failed) << result.error.toStdString();
    ASSERT_FALSE(result.polygons.isEmpty());
    // Starts out null; uniting a null rect with another gives the other, so the origin does not
    // slip into the bounds.
    QRectF bounds;
    for (const QPolygonF &polygon : result.polygons)
        bounds = bounds.united(polygon.boundingRect());
    // Page millimetres, inside the box.
    EXPECT_GE(bounds.left(), 19.0);
    // The box covers x 20 to 120 and y 30 to 70; each side is allowed 1 mm more.
    EXPECT_GE(bounds.top(), 29.0);
    EXPECT_LE(bounds.right(), 121.0);
    EXPECT_LE(bounds.bottom(), 71.0);
    ASSERT_NE(result.layout, nullptr);
    EXPECT_TRUE(result.layout->isValid());
    EXPECT_GE(result.layout->lines().size(), 2u);
    EXPECT_GT(result.elapsedMs, 0.0);
    EXPECT_EQ(result.elementLayout.id, "rv-tb-1");
    // The caret at the start of the second paragraph sits below the first line.
    const QRectF first = result.layout->caretRect({0, true});
    // Index 6 follows the five letters of "Hello" and the line break.
    const QRectF second = result.layout->caretRect({6, true});
    EXPECT_GT(second.top(), first.top());
    // Near 0 although the box starts at x = 20 on the page: caret rects are relative to the box.
    EXPECT_NEAR(first.left(), 0.0, 4.0);
}

TEST_F(EditedBoxRenderTest, BoxesApartOnlyInHugeNumbersHashApart)
{
    // These values are far beyond the range of a 64-bit integer, where a hash of rounded integers
    // could no longer tell x from 2 * x. Doubling 1e300 still gives a finite double.
    for (const double x : {1e56, 1e60, 1e300}) {
        SCOPED_TRACE(x);
        TextBox near = box_, far = box_;
        near.rect.x = x;
        far.rect.x = 2 * x;
        EXPECT_NE(makeStrokeEditRequest(3, 4, 5, near, host_.context, 9).boxHash,
            makeStrokeEditRequest(3, 4, 5, far, host_.context, 9).boxHash);
    }
}
