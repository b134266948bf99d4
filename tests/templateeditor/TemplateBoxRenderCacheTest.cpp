// The box render cache: passes, per-box renders and what they announce, with
// a counting render function, and once through the real text engine.
#include "templateeditor/TemplateBoxRenderCache.h"

#include "ExecutorTurns.h"

#include "templateeditor/BoxRenderKeys.h"

#include "text/EnginePaths.h"
#include "text/TextEngineExecutor.h"
#include "text/TextRender.h"

#include "rvtest/TestFiles.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using rv::templateeditor::TemplateBoxRenderCache;

using rv::document::TemplateRenderContext;

namespace {

using rv::tmpl::TemplateModel;
using Entry = TemplateBoxRenderCache::Entry;

constexpr const char *kHershey = "Hershey Sans 1-stroke";

// One paragraph holding one span, so a test can change a box's text through
// paragraphs[0].spans[0].text and leave the rest of the box as it was.
rv::tmpl::TextBox textBox(
    const std::string &id, const rv::tmpl::RectMm &rect, const std::string &text, const std::string &pen)
{
    rv::tmpl::TextBox box;
    box.id = id;
    box.rect = rect;
    box.penColor = pen;
    box.paragraphs = {{rv::tmpl::Align::Left, 1.0, {{text, kHershey, 12.0}}}};
    return box;
}

// A 100 mm page: a red and a blue text box and a green SVG object.
TemplateModel basePage()
{
    TemplateModel model;
    model.docId = "doc";
    model.revision = 1;
    model.page = {100, 100, 5, 5, 5, 5};
    // The order counts: tests edit boxes[0] as rv-tb-1 and boxes[1] as rv-tb-2, pop_back() removes
    // rv-tb-2, and the expected render lists name the boxes in this order.
    model.boxes = {textBox("rv-tb-1", {10, 10, 60, 20}, "Hello", "#ff0000"),
        textBox("rv-tb-2", {10, 40, 60, 20}, "World", "#0000ff")};
    rv::tmpl::SvgObject object;
    object.id = "rv-obj-1";
    object.markup = "<path d=\"M 1 1 L 9 9\" stroke=\"#00aa00\" fill=\"none\"/>";
    // Native size and rect are both 10 by 10, so the path's diagonal from 1 to 9 stays 8 mm wide
    // on the page. The real engine test needs drawn bounds wider than 1 mm.
    object.nativeW = 10;
    object.nativeH = 10;
    object.rect = {60, 70, 10, 10};
    model.objects = {object};
    return model;
}

// The background: red, green and red again.
rv::tmpl::Background threeStrokeBackground()
{
    // The viewBox has one unit per millimetre, so the strokes span x 10 to 60 and y 80 to 90 on
    // the page. The real engine test expects a left edge of 10, a bottom edge of 90, and two
    // stroke groups for the three paths, since both reds share one.
    return {
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">"
        "<path d=\"M 10 80 L 20 90\" stroke=\"#ff0000\" fill=\"none\"/>"
        "<path d=\"M 30 80 L 40 90\" stroke=\"#00aa00\" fill=\"none\"/>"
        "<path d=\"M 50 80 L 60 90\" stroke=\"#ff0000\" fill=\"none\"/></svg>",
        {}, {}, {}};
}

// Built afresh at each call with equal values, so two requests that both use context() differ
// through their model alone. The seed 4242 is the base from which the expected box seeds are
// computed.
TemplateRenderContext context()
{
    TemplateRenderContext context;
    context.options.fontSelection = "HersheySans1";
    context.settingsFingerprint = "0123abcd";
    context.seed = 4242;
    return context;
}

// What a listener could see while a signal was being delivered. The values are copied at that
// moment, because the entry may have moved on to a later state by the time a test compares them.
struct Announcement
{
    QString signal;
    QString id;
    // Stays -1 when the cache holds no entry for the id at the time of the signal.
    int state = -1;
    quint64 serial = 0;
    // Strokes held at the moment of the signal.
    int groups = 0;
};

class BoxRenderCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The executor is one shared instance, so its state would otherwise carry over from test
        // to test. The font generation test depends on this: it bumps twice and expects the
        // entries to read exactly 2.
        rv::text::resetForTests(std::nullopt);
        rv::text::TextEngineExecutor::instance().reset();
        cache_ = std::make_unique<TemplateBoxRenderCache>(QStringLiteral("tmpl-edit:doc:1"));
        // Stands in for the text engine until a test sets another function. Both arguments are
        // copied into calls_, so the document and the options can still be checked when the pass
        // is over.
        cache_->setRenderFunction([this](const std::string &svg, const rv::text::TextRenderRequest &options) {
            calls_.push_back({svg, options});
            return drawing(svg);
        });
        // Both signals feed the one list heard_, which keeps the order between them: a box that
        // turns pending while suppressed and is then released reads "suppressed", "item".
        record(&TemplateBoxRenderCache::itemChanged, "item");
        record(&TemplateBoxRenderCache::suppressedItemChanged, "suppressed");
    }

    void TearDown() override
    {
        // The cache goes first, so the executor is reset with no cache left to work for. Where a
        // test has already destroyed the cache, this line does nothing.
        cache_.reset();
        rv::text::TextEngineExecutor::instance().reset();
    }

    // The cache is sender and context object at once, so the connection ends with it. The lambda
    // reads cache_ without a null check and rests on that.
    template <typename Signal> void record(Signal signal, const QString &name)
    {
        QObject::connect(cache_.get(), signal, cache_.get(), [this, name](const QString &id) {
            Announcement a;
            a.signal = name;
            a.id = id;
            if (const Entry *entry = cache_->entryFor(id)) {
                a.state = entry->state;
                a.serial = entry->serial;
                a.groups = static_cast<int>(entry->strokes.size());
            }
            heard_.push_back(a);
        });
    }

    // A render of the box's document: one stroke further down with every
    // render, so a new render differs from the last.
    rv::text::TextRenderResult drawing(const std::string &)
    {
        // The count becomes the end point of the path: the first render draws to 5 1, the second
        // to 5 2. settle() does not set it back, so a box edited after settling gets other bounds
        // than before.
        ++drawn_;
        rv::text::TextRenderResult result;
        result.ok = true;
        result.svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20mm\" height=\"20mm\" "
                     "viewBox=\"0 0 20 20\"><path d=\"M 1 1 L 5 "
            + std::to_string(drawn_) + "\" stroke=\"#112233\" fill=\"none\"/></svg>";
        return result;
    }

    // Rendering waits until the test runs the executor, which lets a test put two requests into
    // one turn or look at the state in between. With the default row 0, even a merge-enabled
    // context whose CSV path leads nowhere gets its boxes rendered.
    void request(const TemplateModel &model, const TemplateRenderContext &ctx = context(), int row = 0)
    {
        cache_->request(model, ctx, row);
    }

    // Renders the page and forgets what that took.
    void settle(const TemplateModel &model)
    {
        request(model);
        runExecutorUntilIdle();
        // Only the records are cleared. The entries stay, with rv-tb-1 at serial 1, so the next
        // result accepted for it is serial 2.
        calls_.clear();
        heard_.clear();
    }

    // Tests compare the signals per id, so they do not depend on how the announcements of
    // different boxes interleave.
    std::vector<QString> heardFor(const QString &id) const
    {
        std::vector<QString> names;
        for (const Announcement &a : heard_) {
            if (a.id == id)
                names.push_back(a.signal);
        }
        return names;
    }

    // The box ids the render function saw, read from the documents.
    std::vector<std::string> renderedIds() const
    {
        // Ids come out in call order, and a box rendered twice appears twice. The object's id is
        // searched for as well, so an object that did reach the renderer would show up as an extra
        // entry in the compared lists.
        std::vector<std::string> ids;
        for (const auto &call : calls_) {
            for (const char *id : {"rv-tb-1", "rv-tb-2", "rv-obj-1"}) {
                if (call.first.find(std::string("id=\"") + id + "\"") != std::string::npos)
                    ids.push_back(id);
            }
            // The background's document is told by this attribute instead of a box id.
            if (call.first.find("data-rv-background") != std::string::npos)
                ids.push_back("rv-background");
        }
        return ids;
    }

    // Held by pointer so that a test can destroy the cache early, even from within one of its own
    // signals.
    std::unique_ptr<TemplateBoxRenderCache> cache_;
    std::vector<std::pair<std::string, rv::text::TextRenderRequest>> calls_;
    std::vector<Announcement> heard_;
    int drawn_ = 0;
};

TEST_F(BoxRenderCacheTest, TwoRequestsInOneTurnRunOnePassAndObjectsNeverReachTheRenderer)
{
    TemplateModel first = basePage();
    TemplateModel second = basePage();
    second.revision = 2;
    second.boxes[0].paragraphs[0].spans[0].text = "Second";
    // Both requests come before the executor gets to run, so the second replaces the first: two
    // renders rather than four, and the first document already holds "Second".
    request(first);
    request(second);
    runExecutorUntilIdle();

    ASSERT_EQ(calls_.size(), 2u);
    EXPECT_EQ(renderedIds(), (std::vector<std::string> {"rv-tb-1", "rv-tb-2"}));
    EXPECT_NE(calls_[0].first.find("Second"), std::string::npos);
    for (const QString id : {"rv-tb-1", "rv-tb-2", "rv-obj-1"}) {
        SCOPED_TRACE(id.toStdString());
        const Entry *entry = cache_->entryFor(id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->state, TemplateBoxRenderCache::Ready);
        EXPECT_EQ(entry->serial, 1u);
        // One announcement for turning pending and one for the result. The request that was
        // replaced adds none, and the object gets the same pair although it is not sent to the
        // renderer.
        EXPECT_EQ(heardFor(id), (std::vector<QString> {"item", "item"}));
    }
    EXPECT_EQ(cache_->entryFor("rv-obj-1")->strokes.at(0).color, QColor(0x00, 0xaa, 0x00));
}

TEST_F(BoxRenderCacheTest, BoxOptionsComeFromTheContextWithTheBoxSeed)
{
    TemplateRenderContext ctx = context();
    // The values are chosen to tell what passes through from what the cache sets itself: defects
    // and font selection must arrive unchanged, while the merge is switched off and overflow 4
    // arrives as 2.
    ctx.options.defectsEnabled = true;
    ctx.options.overflow = 4;
    ctx.options.dataMergeEnabled = true;
    ctx.options.csvFilePath = "/nowhere/people.csv";
    ctx.options.csvPreviewCardOpen = true;
    request(basePage(), ctx);
    runExecutorUntilIdle();

    ASSERT_EQ(calls_.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const rv::text::TextRenderRequest &options = calls_[i].second;
        // The seed depends on the box id as well as the context's seed, so the expected value is
        // computed per box, in call order.
        EXPECT_EQ(options.seed, rv::templateeditor::boxSeed(4242, i == 0 ? "rv-tb-1" : "rv-tb-2"));
        EXPECT_EQ(options.fontSelection, "HersheySans1");
        EXPECT_TRUE(options.defectsEnabled);
        EXPECT_FALSE(options.dataMergeEnabled);
        EXPECT_EQ(options.renderMode, 2);
        EXPECT_EQ(options.overflow, 2);
    }
}

TEST_F(BoxRenderCacheTest, AnEqualRequestRendersNothingAndReleasesAtOnce)
{
    const TemplateModel page = basePage();
    settle(page);
    // The release is asked for while no pass is due. The equal request that follows has nothing to
    // render, so it must carry out the release itself or the box would stay suppressed.
    cache_->setSuppressed("rv-tb-1", true);
    cache_->releaseAfterNextPass("rv-tb-1");

    TemplateRenderContext ctx = context();
    // Variations take no part in the pass key.
    ctx.options.defectsEnabled = true;
    request(page, ctx);
    // Checked before the executor runs, since running it would drain a job queued by mistake and
    // hide it. The release checks below also belong here: they must hold when request() returns.
    EXPECT_EQ(rv::text::TextEngineExecutor::instance().pendingJobCount(), 0);
    EXPECT_FALSE(cache_->isSuppressed("rv-tb-1"));
    EXPECT_EQ(heardFor("rv-tb-1"), (std::vector<QString> {"item"}));
    runExecutorUntilIdle();
    EXPECT_TRUE(calls_.empty());
}

TEST_F(BoxRenderCacheTest, EditingOneBoxRendersThatBoxOnly)
{
    TemplateModel page = basePage();
    settle(page);
    // A copy, not the pointer: the entry changes with the next pass, and the comparisons below
    // need its old serial, bounds and key.
    const Entry before = *cache_->entryFor("rv-tb-1");

    page.revision = 2;
    page.boxes[0].paragraphs[0].spans[0].text = "Changed";
    request(page);
    runExecutorUntilIdle();

    EXPECT_EQ(renderedIds(), (std::vector<std::string> {"rv-tb-1"}));
    // Two announcements in total, both for the edited box; its neighbour and the object stay
    // silent.
    ASSERT_EQ(heard_.size(), 2u);
    // The old strokes stay while the box is pending.
    EXPECT_EQ(heard_[0].state, TemplateBoxRenderCache::Pending);
    EXPECT_EQ(heard_[0].serial, before.serial);
    EXPECT_EQ(heard_[0].groups, 1);
    EXPECT_EQ(heard_[1].state, TemplateBoxRenderCache::Ready);
    EXPECT_EQ(heard_[1].serial, before.serial + 1);
    // Settling used drawings 1 and 2, the first of them for this box, and the edit used drawing 3.
    // The path's end moves from 5 1 to 5 3 and the bounds with it.
    EXPECT_NE(cache_->entryFor("rv-tb-1")->boundsMm, before.boundsMm);
    EXPECT_NE(cache_->entryFor("rv-tb-1")->key, before.key);
}

TEST_F(BoxRenderCacheTest, ANewFontGenerationRendersEveryBoxFromTheLastRequest)
{
    TemplateModel page = basePage();
    page.background = threeStrokeBackground();
    settle(page);

    // Two bumps in one turn and no new request: the cache has to start the pass from the model it
    // was last given, and one pass must serve both bumps, giving three renders and not six.
    rv::text::TextEngineExecutor::instance().bumpFontGeneration();
    rv::text::TextEngineExecutor::instance().bumpFontGeneration();
    runExecutorUntilIdle();

    EXPECT_EQ(renderedIds(), (std::vector<std::string> {"rv-background", "rv-tb-1", "rv-tb-2"}));
    EXPECT_EQ(cache_->entryFor("rv-tb-2")->fontGeneration, 2u);
    // The object takes the new generation too, although nothing was rendered for it.
    EXPECT_EQ(cache_->entryFor("rv-obj-1")->fontGeneration, 2u);
}

TEST_F(BoxRenderCacheTest, APreviewRowThatCannotMergeFailsTheTextBoxesOnly)
{
    // The directory and its CSV file vanish when this goes out of scope, so it has to outlive the
    // pass.
    QTemporaryDir dir;
    const QString csv = dir.filePath("people.csv");
    // A header and one record; the request below asks for preview row 1.
    rv::test::writeFileBytes(csv, "name\nAnn\n");
    TemplateModel page = basePage();
    page.background = threeStrokeBackground();
    // The built-in font has no alternate signature glyph: the merge refuses.
    page.boxes[0].paragraphs[0].spans[0].text = "Dear {{name}} {{sigalt}}";
    TemplateRenderContext ctx = context();
    ctx.options.dataMergeEnabled = true;
    ctx.options.csvFilePath = csv.toStdString();
    request(page, ctx, 1);
    runExecutorUntilIdle();

    EXPECT_EQ(renderedIds(), (std::vector<std::string> {"rv-background"}));
    // The placeholder that cannot be filled sits in rv-tb-1 alone, yet rv-tb-2 with its plain text
    // fails as well: the merge is refused for the page's text as a whole. The background and the
    // object are not part of it and stay Ready.
    for (const QString id : {"rv-tb-1", "rv-tb-2"}) {
        SCOPED_TRACE(id.toStdString());
        const Entry *entry = cache_->entryFor(id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->state, TemplateBoxRenderCache::Failed);
        EXPECT_TRUE(entry->error.contains("{{sigalt}} needs an alternate signature glyph"))
            << entry->error.toStdString();
        // A failed box keeps neither key nor strokes.
        EXPECT_TRUE(entry->key.empty());
        EXPECT_TRUE(entry->strokes.empty());
    }
    EXPECT_EQ(cache_->entryFor("rv-background")->state, TemplateBoxRenderCache::Ready);
    EXPECT_EQ(cache_->entryFor("rv-obj-1")->state, TemplateBoxRenderCache::Ready);
}

TEST_F(BoxRenderCacheTest, DeletedBoxesAndUnreadablePagesDropTheirEntries)
{
    TemplateModel page = basePage();
    settle(page);
    page.revision = 2;
    // Removes rv-tb-2. The other boxes are unchanged, so the new revision by itself must cause no
    // render and no announcement for rv-tb-1.
    page.boxes.pop_back();
    request(page);
    runExecutorUntilIdle();
    EXPECT_EQ(cache_->entryFor("rv-tb-2"), nullptr);
    EXPECT_EQ(heardFor("rv-tb-2"), (std::vector<QString> {"item"}));
    EXPECT_TRUE(heardFor("rv-tb-1").empty());
    EXPECT_TRUE(calls_.empty());

    heard_.clear();
    page.revision = 3;
    // Markup the sanitizer would never pass: the composed page is no XML.
    page.objects[0].markup = "<g>";
    request(page);
    runExecutorUntilIdle();
    EXPECT_EQ(cache_->entryFor("rv-tb-1"), nullptr);
    EXPECT_EQ(cache_->entryFor("rv-obj-1"), nullptr);
    // One announcement for each entry dropped here, rv-tb-1 and rv-obj-1; rv-tb-2 had gone in the
    // pass before.
    EXPECT_EQ(heard_.size(), 2u);
}

TEST_F(BoxRenderCacheTest, ASuppressedBoxAnnouncesApartUntilReleasedAfterTheNextPass)
{
    TemplateModel page = basePage();
    settle(page);
    cache_->setSuppressed("rv-tb-1", true);
    page.revision = 2;
    page.boxes[0].paragraphs[0].spans[0].text = "Typed";
    request(page);
    runExecutorUntilIdle();
    // Suppression changes which signal is sent, not whether the box renders: pending and result
    // both arrive on the other signal, and the entry ends up Ready.
    EXPECT_EQ(heardFor("rv-tb-1"), (std::vector<QString> {"suppressed", "suppressed"}));
    EXPECT_EQ(cache_->entryFor("rv-tb-1")->state, TemplateBoxRenderCache::Ready);

    heard_.clear();
    cache_->releaseAfterNextPass("rv-tb-1");
    EXPECT_TRUE(cache_->isSuppressed("rv-tb-1"));
    page.revision = 3;
    // The edit is to the other box, so rv-tb-1 keeps its key and has no result of its own to
    // announce. The one "item" heard for it is the release at the end of the pass.
    page.boxes[1].paragraphs[0].spans[0].text = "Other";
    request(page);
    runExecutorUntilIdle();
    EXPECT_EQ(heardFor("rv-tb-1"), (std::vector<QString> {"item"}));
    EXPECT_FALSE(cache_->isSuppressed("rv-tb-1"));
}

TEST_F(BoxRenderCacheTest, AReleaseThatFindsTheBoxPendingWaitsForItsResult)
{
    TemplateModel page = basePage();
    settle(page);
    cache_->setSuppressed("rv-tb-1", true);
    cache_->releaseAfterNextPass("rv-tb-1");
    page.revision = 2;
    page.boxes[0].paragraphs[0].spans[0].text = "Typed";
    request(page);
    runExecutorUntilIdle();

    // The pass turns the box pending while it is still suppressed. Releasing then would announce a
    // box without its new strokes, so the release waits and the result itself goes out as "item".
    // The assertion also guarantees that heard_ is not empty for back() below.
    ASSERT_EQ(heardFor("rv-tb-1"), (std::vector<QString> {"suppressed", "item"}));
    EXPECT_EQ(heard_.back().state, TemplateBoxRenderCache::Ready);
    EXPECT_FALSE(cache_->isSuppressed("rv-tb-1"));
}

TEST_F(BoxRenderCacheTest, ARefusedPassRendersNothingAndReleasesAtOnce)
{
    TemplateModel page = basePage();
    settle(page);
    cache_->setSuppressed("rv-tb-1", true);
    cache_->releaseAfterNextPass("rv-tb-1");
    // Emits the application's signal by name, as it is private to Qt, without ending the
    // application. The executor then takes no more jobs.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    page.revision = 2;
    request(page);
    // Checked before the executor runs: no pass will follow that could carry out the release, so
    // request() has to do it.
    EXPECT_EQ(heardFor("rv-tb-1"), (std::vector<QString> {"item"}));
    runExecutorUntilIdle();
    EXPECT_TRUE(calls_.empty());
}

TEST_F(BoxRenderCacheTest, ARequestDuringARenderDropsThatRendersResult)
{
    TemplateModel page = basePage();
    settle(page);
    TemplateModel edited = page;
    edited.revision = 3;
    edited.boxes[0].paragraphs[0].spans[0].text = "Final";
    // Lets the first render alone issue a request. Without it the "Final" render would ask again
    // as well.
    bool requested = false;
    cache_->setRenderFunction([&](const std::string &svg, const rv::text::TextRenderRequest &options) {
        calls_.push_back({svg, options});
        if (!requested) {
            requested = true;
            // Arrives while the "Between" render is still under way, so the drawing returned below
            // belongs to a page that is already out of date.
            request(edited);
        }
        return drawing(svg);
    });
    page.revision = 2;
    page.boxes[0].paragraphs[0].spans[0].text = "Between";
    request(page);
    runExecutorUntilIdle();

    ASSERT_EQ(calls_.size(), 2u);
    EXPECT_NE(calls_[1].first.find("Final"), std::string::npos);
    const Entry *entry = cache_->entryFor("rv-tb-1");
    EXPECT_EQ(entry->state, TemplateBoxRenderCache::Ready);
    // Settling gave serial 1 and "Final" gives 2. The dropped result must not count, or this would
    // be 3.
    EXPECT_EQ(entry->serial, 2u);
    // Pending for each pass, then only the last render's result.
    EXPECT_EQ(heardFor("rv-tb-1"), (std::vector<QString> {"item", "item", "item"}));
}

TEST_F(BoxRenderCacheTest, RenderFailuresFailTheBoxAndLaterRendersStillLand)
{
    // One way for a render to go wrong, with the exact error text the entry must then show.
    struct Case
    {
        const char *name;
        TemplateBoxRenderCache::RenderFunction render;
        QString error;
    };
    const Case cases[] = {
        {"a thrown message",
            [](const std::string &, const rv::text::TextRenderRequest &) -> rv::text::TextRenderResult {
                // A standard exception's message is kept, behind the prefix "Text render failed:
                // ".
                throw std::runtime_error("No font directories found for text-engine");
            },
            "Text render failed: No font directories found for text-engine"},
        {"something else thrown",
            [](const std::string &, const rv::text::TextRenderRequest &) -> rv::text::TextRenderResult {
                // Not derived from std::exception, so there is no message to read and the bare
                // text is expected.
                throw 42;
            },
            "Text render failed"},
        {"an unsuccessful render without a text",
            [](const std::string &, const rv::text::TextRenderRequest &) {
                return rv::text::TextRenderResult {};
            },
            "Text render failed"},
        {"a fatal render",
            [](const std::string &, const rv::text::TextRenderRequest &) {
                rv::text::TextRenderResult result;
                result.ok = true;
                // Fatal outweighs ok, and the engine's own error is shown as it stands, without
                // the prefix.
                result.fatal = true;
                result.error = "engine says no";
                return result;
            },
            "engine says no"},
        {"output that does not parse",
            [](const std::string &, const rv::text::TextRenderRequest &) {
                rv::text::TextRenderResult result;
                result.ok = true;
                // The path tag is never closed, so this is not well-formed XML.
                result.svg = "<svg><path d=\"M 0 0 L 1 1\"";
                return result;
            },
            "Text render failed"},
        {"output that is no SVG",
            [](const std::string &, const rv::text::TextRenderRequest &) {
                rv::text::TextRenderResult result;
                result.ok = true;
                // Well-formed XML this time, but with the wrong root element.
                result.svg = "<html/>";
                return result;
            },
            "Text render failed"},
    };
    TemplateModel page = basePage();
    page.background = threeStrokeBackground();
    // Shared by all the passes below, so the seed keeps climbing: 4243 to 4248 for the six cases,
    // then 4249 and 4250 for the two passes after the loop.
    TemplateRenderContext ctx = context();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cache_->setRenderFunction(c.render);
        // A new base seed changes every box's key.
        ++ctx.seed;
        heard_.clear();
        request(page, ctx);
        runExecutorUntilIdle();
        for (const QString id : {"rv-tb-1", "rv-background"}) {
            SCOPED_TRACE(id.toStdString());
            const Entry *entry = cache_->entryFor(id);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->state, TemplateBoxRenderCache::Failed);
            EXPECT_EQ(entry->error, c.error);
            EXPECT_TRUE(entry->strokes.empty());
            EXPECT_EQ(heardFor(id).size(), 2u);
        }
        // The object does not go through the render function, so a failing one cannot touch it.
        EXPECT_EQ(cache_->entryFor("rv-obj-1")->state, TemplateBoxRenderCache::Ready);
    }

    // Nothing is left rendering: the next result is taken.
    cache_->setRenderFunction(
        [this](const std::string &svg, const rv::text::TextRenderRequest &) { return drawing(svg); });
    ++ctx.seed;
    request(page, ctx);
    runExecutorUntilIdle();
    EXPECT_EQ(cache_->entryFor("rv-tb-1")->state, TemplateBoxRenderCache::Ready);

    // Empty output is a box with nothing to draw.
    cache_->setRenderFunction([](const std::string &, const rv::text::TextRenderRequest &) {
        // Success with an empty svg string counts as Ready without strokes, unlike the "<html/>"
        // case above, which fails.
        rv::text::TextRenderResult result;
        result.ok = true;
        return result;
    });
    ++ctx.seed;
    request(page, ctx);
    runExecutorUntilIdle();
    EXPECT_EQ(cache_->entryFor("rv-tb-1")->state, TemplateBoxRenderCache::Ready);
    EXPECT_TRUE(cache_->entryFor("rv-tb-1")->strokes.empty());
}

TEST_F(BoxRenderCacheTest, AListenerMayDestroyTheCacheMidPass)
{
    // Connected after the recorders from SetUp. Qt calls slots in the order they were connected,
    // so the recorder has read cache_ before this one destroys it; the other way round it would go
    // through a null pointer. The cache, for its part, must not touch its members once the signal
    // returns.
    QObject::connect(cache_.get(), &TemplateBoxRenderCache::itemChanged, cache_.get(),
        [this](const QString &) { cache_.reset(); });
    request(basePage());
    runExecutorUntilIdle();
    EXPECT_EQ(cache_, nullptr);
    // The page still had boxes to render when the cache went, and none of that work may stay
    // queued.
    EXPECT_EQ(rv::text::TextEngineExecutor::instance().pendingJobCount(), 0);
}

// Through the real engine and a built-in font.
TEST_F(BoxRenderCacheTest, TheRealEngineDrawsEveryBoxInItsPenColours)
{
    std::vector<rv::text::TextRenderResult> results;
    cache_->setRenderFunction([&results](const std::string &svg, const rv::text::TextRenderRequest &options) {
        results.push_back(rv::text::renderText(svg, options, false));
        return results.back();
    });
    TemplateModel page = basePage();
    page.background = threeStrokeBackground();
    // Too much for its box: the engine shrinks it.
    page.boxes[1] = textBox("rv-tb-2", {10, 40, 20, 6}, "A good deal more text than fits", "#0000ff");
    request(page);
    runExecutorUntilIdle();
    // The background and the two text boxes; the object makes no call.
    ASSERT_EQ(results.size(), 3u);

    const Entry *background = cache_->entryFor(TemplateBoxRenderCache::kBackgroundId);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->state, TemplateBoxRenderCache::Ready);
    ASSERT_EQ(background->strokes.size(), 2u);
    EXPECT_EQ(background->strokes[0].color, QColor(0xff, 0x00, 0x00));
    EXPECT_EQ(background->strokes[1].color, QColor(0x00, 0xaa, 0x00));
    EXPECT_NEAR(background->boundsMm.left(), 10.0, 0.01);
    EXPECT_NEAR(background->boundsMm.bottom(), 90.0, 0.01);

    struct Expected
    {
        const char *id;
        QColor color;
        rv::tmpl::RectMm rect;
    };
    for (const Expected &e : {Expected {"rv-tb-1", QColor(0xff, 0, 0), page.boxes[0].rect},
             Expected {"rv-tb-2", QColor(0, 0, 0xff), page.boxes[1].rect},
             Expected {"rv-obj-1", QColor(0, 0xaa, 0), page.objects[0].rect}}) {
        SCOPED_TRACE(e.id);
        const Entry *entry = cache_->entryFor(e.id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->state, TemplateBoxRenderCache::Ready) << entry->error.toStdString();
        ASSERT_EQ(entry->strokes.size(), 1u);
        EXPECT_EQ(entry->strokes[0].color, e.color);
        // Box-local: within the box's own size, wherever the box sits.
        EXPECT_GE(entry->boundsMm.left(), -0.5);
        EXPECT_GE(entry->boundsMm.top(), -0.5);
        // Take rv-tb-2, 20 by 6 at (10, 40): its bounds may reach 20.5 and 6.5 at most. In page
        // coordinates its text would lie around y 40 and fail here.
        EXPECT_LE(entry->boundsMm.right(), e.rect.w + 0.5);
        EXPECT_LE(entry->boundsMm.bottom(), e.rect.h + 0.5);
        // Empty bounds would satisfy the four limits above, so this asks for something actually
        // drawn.
        EXPECT_GT(entry->boundsMm.width(), 1.0);
    }

    for (const rv::text::TextRenderResult &result : results) {
        for (const rv::text::TextBlockFit &fit : result.blockFits) {
            // The engine reports fits by block id, which is the box id for the text boxes. Blocks
            // without an entry of that name are skipped.
            const Entry *entry = cache_->entryFor(QString::fromStdString(fit.blockId));
            if (!entry)
                continue;
            SCOPED_TRACE(fit.blockId);
            EXPECT_EQ(entry->fit, fit.status);
            EXPECT_EQ(entry->appliedScale, fit.scale);
        }
    }
    // The short text fits as it is and reports 0. The long one in its box 6 mm high reports 1,
    // with a scale below 1.
    EXPECT_EQ(cache_->entryFor("rv-tb-1")->fit, 0);
    EXPECT_EQ(cache_->entryFor("rv-tb-2")->fit, 1);
    EXPECT_LT(cache_->entryFor("rv-tb-2")->appliedScale, 1.0);
}

}  // namespace
