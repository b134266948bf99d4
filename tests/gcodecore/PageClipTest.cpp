/*
 * Checks how one marked group of an SVG page is cut to the page rectangle, first on a parsed image
 * through applyPageClip and then through parseDocument, which adds a cache. The tests start from
 * the same sample page, edit its text with replaced() and compare shape ids, bounds and path
 * pointers with what a plain nsvgParse gives. The cache and its compute counter are shared by the
 * whole process, so the cache tests tag their texts with distinct() and compare the counter with a
 * value read beforehand. A last test checks the bounds of cubic segments against values worked out
 * by hand.
 */
#include <gtest/gtest.h>

#include "gcodecore/svg/DocumentParse.h"
#include "gcodecore/svg/PageClip.h"

#include <rvtest/TestFiles.h>

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace rvsvgcore;

namespace {

// An Image owns the whole parsed result. A temporary Image lives to the end of its statement, long
// enough for shapeIds() to copy the ids out.
struct ImageDelete
{
    void operator()(NSVGimage *image) const { nsvgDelete(image); }
};
using Image = std::unique_ptr<NSVGimage, ImageDelete>;

// Warnings of the "rivvel.svg" category while it lives.
class SvgWarnings
{
public:
    // Qt takes a plain function pointer here, so record() has to be static and the list it fills
    // is a function static, not a member.
    SvgWarnings() { previous_ = qInstallMessageHandler(&SvgWarnings::record); }
    ~SvgWarnings()
    {
        // The handler is put back before the list is cleared, so the next test starts with an
        // empty list.
        qInstallMessageHandler(previous_);
        messages().clear();
    }
    static QStringList &messages()
    {
        static QStringList list;
        return list;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // Anything that doesn't match is dropped, not passed on to the previous handler. The
        // category can be null, so it is tested before strcmp reads it.
        if (type == QtWarningMsg && context.category && std::strcmp(context.category, "rivvel.svg") == 0)
            messages().append(message);
    }
    QtMessageHandler previous_ = nullptr;
};

std::string composedPage()
{
    // Read once per process; later calls copy the kept text.
    static const std::string page = rv::test::readFileBytes(RV_TEST_DATA("composed-page.svg")).toStdString();
    return page;
}

// The page made distinct from every other test's text, so the process-wide cache
// can't answer from another test's entry.
std::string distinct(std::string text, const std::string &tag)
{
    // A comment after the root element is still valid XML and adds no shape, so the tag changes
    // the text but not the drawing.
    return text + "<!-- " + tag + " -->";
}

// Replaces the first occurrence only. If the wanted text is missing, the test fails here and goes
// on with the unchanged text, so a changed sample page can't turn a case into a silent test of the
// original.
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The ids come in drawing order as copies, so they outlive the image and comparing two lists
// checks the order as well.
std::vector<std::string> shapeIds(const NSVGimage *image)
{
    std::vector<std::string> ids;
    for (const NSVGshape *shape : imageShapes(image))
        ids.emplace_back(shape->id);
    return ids;
}

// Gives the first shape with the id, or null. Callers that use the result directly rely on an
// earlier check that the shape is there.
NSVGshape *shapeById(const NSVGimage *image, const char *id)
{
    for (NSVGshape *shape : imageShapes(image)) {
        if (std::strcmp(shape->id, id) == 0)
            return shape;
    }
    return nullptr;
}

// A copy that keeps its values when the image is clipped later, and compares exactly, float by
// float.
std::vector<float> boundsOf(const float *bounds)
{
    return {bounds[0], bounds[1], bounds[2], bounds[3]};
}

int pathCount(const NSVGshape *shape)
{
    int count = 0;
    for (const NSVGpath *path = shape->paths; path; path = path->next)
        ++count;
    return count;
}

// For coordinates that come out of cutting a curve or scaling, where the last digits may differ.
void expectNearBounds(const float *bounds, float minX, float minY, float maxX, float maxY)
{
    EXPECT_NEAR(bounds[0], minX, 1e-3);
    EXPECT_NEAR(bounds[1], minY, 1e-3);
    EXPECT_NEAR(bounds[2], maxX, 1e-3);
    EXPECT_NEAR(bounds[3], maxY, 1e-3);
}

// The two lists differ only in "outside", the one shape that lies wholly beyond the page.
const std::vector<std::string> kAllShapes
    = {"background", "inside", "edge", "crossing", "outside", "mixed", "after"};
const std::vector<std::string> kClippedShapes
    = {"background", "inside", "edge", "crossing", "mixed", "after"};

}  // namespace

TEST(PageClip, CutsTheGroupAtThePageAndLeavesTheRest)
{
    const std::string text = distinct(composedPage(), "cuts");
    const Image image(nsvgParse(text, "mm", 96.0f));
    ASSERT_TRUE(image);
    // A fatal check: the lookups below are dereferenced without a test, so the ids must be there
    // first.
    ASSERT_EQ(shapeIds(image.get()), kAllShapes);
    NSVGshape *background = shapeById(image.get(), "background");
    NSVGshape *after = shapeById(image.get(), "after");
    // Path pointers are taken before the clip, because equal pointers afterwards show that a path
    // was kept and not rebuilt with the same numbers.
    const NSVGpath *backgroundPath = background->paths;
    const std::vector<float> backgroundBounds = boundsOf(background->bounds);
    const std::vector<float> afterBounds = boundsOf(after->bounds);
    const NSVGpath *insidePath = shapeById(image.get(), "inside")->paths;
    const NSVGpath *edgePath = shapeById(image.get(), "edge")->paths;
    const NSVGpath *mixedFirstPath = shapeById(image.get(), "mixed")->paths;

    // The text must be the one the image was parsed from: the marker and the rectangle are read
    // from it, while the cut is made in the image.
    ASSERT_TRUE(applyPageClip(text, image.get()));

    EXPECT_EQ(shapeIds(image.get()), kClippedShapes);
    // The stored count has to follow the shortened list, seven shapes less one.
    EXPECT_EQ(image->shapeCount, 6);
    // Before and after the group: untouched.
    EXPECT_EQ(background->paths, backgroundPath);
    EXPECT_EQ(boundsOf(background->bounds), backgroundBounds);
    EXPECT_EQ(boundsOf(after->bounds), afterBounds);
    // Inside or on the edge: the very same paths.
    EXPECT_EQ(shapeById(image.get(), "inside")->paths, insidePath);
    EXPECT_EQ(shapeById(image.get(), "edge")->paths, edgePath);
    // Crossing: the piece inside the page, ending at its right edge.
    const NSVGshape *crossing = shapeById(image.get(), "crossing");
    // Fatal, because the next lines read the first path.
    ASSERT_EQ(pathCount(crossing), 1);
    expectNearBounds(crossing->paths->bounds, 50, 20, 100, 20);
    expectNearBounds(crossing->bounds, 50, 20, 100, 20);
    EXPECT_NEAR(crossing->paths->end[0], 100, 1e-3);
    // The tail pointer must name the remaining path, or a later append would link to a path that
    // is no longer in the list.
    EXPECT_EQ(crossing->lastPath, crossing->paths);
    // Two subpaths, one outside: the inside one stays and alone gives the bounds.
    const NSVGshape *mixed = shapeById(image.get(), "mixed");
    ASSERT_EQ(pathCount(mixed), 1);
    EXPECT_EQ(mixed->paths, mixedFirstPath);
    EXPECT_EQ(mixed->lastPath, mixedFirstPath);
    expectNearBounds(mixed->bounds, 10, 40, 20, 40);
    // The image's bounds: the union of what is left.
    std::vector<float> unionBounds = boundsOf(background->bounds);
    for (const NSVGshape *shape : imageShapes(image.get())) {
        unionBounds[0] = std::min(unionBounds[0], shape->bounds[0]);
        unionBounds[1] = std::min(unionBounds[1], shape->bounds[1]);
        unionBounds[2] = std::max(unionBounds[2], shape->bounds[2]);
        unionBounds[3] = std::max(unionBounds[3], shape->bounds[3]);
    }
    // Exact comparison works because both sides are minima and maxima of the same floats. The
    // fixed numbers reach beyond the 100 by 50 page since the shapes outside the group are not
    // cut.
    EXPECT_EQ(boundsOf(image->bounds), unionBounds);
    expectNearBounds(image->bounds, -20, -10, 190, 90);
}

TEST(PageClip, PagePartsSplitTheRootChildren)
{
    pugi::xml_document document;
    const std::string text = composedPage();
    ASSERT_TRUE(document.load_buffer(text.data(), text.size(), pugi::parse_default));
    // Root children: defs, background, the group, after.
    EXPECT_EQ(shapeIds(parsePagePart(document, 2, PagePart::Before).get()),
        std::vector<std::string> {"background"});
    // Index 2 counts from zero and names the group. Through holds what Before holds plus the
    // group's own shapes, so the group's share starts after the first shape. Nothing is cut here,
    // so "outside" is still listed.
    EXPECT_EQ(shapeIds(parsePagePart(document, 2, PagePart::Through).get()),
        (std::vector<std::string> {"background", "inside", "edge", "crossing", "outside", "mixed"}));
    EXPECT_EQ(shapeIds(parsePagePart(document, 2, PagePart::Without).get()),
        (std::vector<std::string> {"background", "after"}));
}

TEST(PageClip, OnlyTheExactMarkerFormatIsClipped)
{
    const std::string page = composedPage();
    // These literals have to match the sample page character for character where they are searched
    // for; replaced() reports it when they don't.
    const std::string group = "<g data-rv-page-clip=\"1\" clip-path=\"url(#rv-page-clip)\">";
    const std::string clipPath = "<clipPath id=\"rv-page-clip\" data-rv-page-clip=\"1\">";
    const std::string rect = "<rect width=\"100\" height=\"50\"/>";
    struct Case
    {
        const char *name;
        std::string text;
    };
    // Each case departs from the accepted form in one detail, so a failure points at the rule that
    // was loosened. For two clip groups an empty second group is enough.
    const Case cases[] = {
        {"third group attribute", replaced(page, "<g data-rv-page-clip", "<g id=\"page\" data-rv-page-clip")},
        {"two clip groups", replaced(page, "</svg>", group + "</g></svg>")},
        {"two clip paths", replaced(page, "</defs>", clipPath + rect + "</clipPath></defs>")},
        {"third clip path attribute", replaced(page, "<clipPath id", "<clipPath class=\"c\" id")},
        {"second element in the clip path", replaced(page, rect, rect + "<circle r=\"1\"/>")},
        {"rounded rectangle", replaced(page, rect, "<rect width=\"100\" height=\"50\" rx=\"2\"/>")},
        {"a unit", replaced(page, rect, "<rect width=\"100mm\" height=\"50\"/>")},
        {"no width", replaced(page, rect, "<rect x=\"0\" height=\"50\"/>")},
        {"zero height", replaced(page, rect, "<rect width=\"100\" height=\"0\"/>")},
        {"not a template", replaced(page, "data-rv-template=\"1\"", "data-rv-template=\"2\"")},
        {"malformed XML", page + "<unclosed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Image image(nsvgParse(c.text, "mm", 96.0f));
        // Even the malformed text must yield an image here, so the refusal below is the clip's own
        // and not a failed parse.
        ASSERT_TRUE(image);
        const int shapeCount = image->shapeCount;
        EXPECT_FALSE(applyPageClip(c.text, image.get()));
        EXPECT_EQ(image->shapeCount, shapeCount);
        // A second, untouched parse serves as the reference: a refusal must leave the image as the
        // parser made it.
        EXPECT_EQ(shapeIds(image.get()), shapeIds(Image(nsvgParse(c.text, "mm", 96.0f)).get()));
    }
}

TEST(DocumentParse, ClipsOnceAndAnswersFromTheCache)
{
    const std::string text = distinct(composedPage(), "cache");
    const std::uint64_t count = pageClipComputeCount();
    // Each result is deleted by its own Image, so an answer from the cache must still be a new
    // image and not the pointer handed out before.
    EXPECT_EQ(shapeIds(Image(parseDocument(text)).get()), kClippedShapes);
    EXPECT_EQ(pageClipComputeCount(), count + 1);
    EXPECT_EQ(shapeIds(Image(parseDocument(text)).get()), kClippedShapes);
    EXPECT_EQ(pageClipComputeCount(), count + 1);

    // Not clippable is remembered too.
    const std::string unclippable = distinct(
        replaced(composedPage(), "<g data-rv-page-clip", "<g id=\"page\" data-rv-page-clip"), "cache");
    // The tag is the same as above, but the added id attribute makes this another text and so
    // another entry. Its refusal costs one computation, and the repeat costs none.
    EXPECT_EQ(shapeIds(Image(parseDocument(unclippable)).get()), kAllShapes);
    EXPECT_EQ(pageClipComputeCount(), count + 2);
    EXPECT_EQ(shapeIds(Image(parseDocument(unclippable)).get()), kAllShapes);
    EXPECT_EQ(pageClipComputeCount(), count + 2);
}

TEST(DocumentParse, TextWithoutTheMarkerParsesAsTheParserDoes)
{
    // It has a clip-path but no page clip marker, so the counter must not move.
    const std::string text
        = "<svg width=\"20mm\" height=\"10mm\" viewBox=\"0 0 20 10\"><g clip-path=\"url(#c)\">"
          "<path id=\"a\" d=\"M-5 1 C 2 8 30 3 25 9\" stroke=\"#000\"/></g></svg>";
    const std::uint64_t count = pageClipComputeCount();
    const Image parsed(parseDocument(text));
    const Image reference(nsvgParse(text, "mm", 96.0f));
    EXPECT_EQ(pageClipComputeCount(), count);
    ASSERT_TRUE(parsed && reference);
    EXPECT_EQ(boundsOf(parsed->bounds), boundsOf(reference->bounds));
    ASSERT_EQ(parsed->shapeCount, 1);
    const NSVGpath *a = parsed->shapes->paths;
    const NSVGpath *b = reference->shapes->paths;
    ASSERT_EQ(a->npts, b->npts);
    // Compares the points bit for bit: npts pairs of x and y, hence twice as many floats.
    EXPECT_EQ(std::memcmp(a->pts, b->pts, static_cast<std::size_t>(a->npts) * 2 * sizeof(float)), 0);
}

TEST(DocumentParse, UnevenScaleWarnsOncePerText)
{
    const SvgWarnings warnings;
    // Doubling only the height makes the vertical scale twice the horizontal one. The tag matters
    // here because a text seen before would give no warning.
    const std::string text
        = distinct(replaced(composedPage(), "height=\"100mm\"", "height=\"200mm\""), "uneven");
    EXPECT_EQ(shapeIds(Image(parseDocument(text, "page.svg")).get()), kAllShapes);
    // The repeat passes no name and must add no message, so the list below holds exactly one.
    EXPECT_EQ(shapeIds(Image(parseDocument(text)).get()), kAllShapes);
    // The log names the user's file, when it is known.
    EXPECT_EQ(SvgWarnings::messages(),
        QStringList {"page.svg: page clip: the page is not scaled evenly; not clipped"});
}

TEST(DocumentParse, InseparableBackgroundIsNotClipped)
{
    const SvgWarnings warnings;
    // The use before the group needs an element after it: parsed in parts it can't be told apart.
    std::string text
        = replaced(composedPage(), "<path id=\"background\"", "<use xlink:href=\"#later\"/><path id=\"b2\"");
    // The target goes behind the group, so the part before the group holds a reference it can't
    // resolve, while the full page can.
    text = replaced(text, "<path id=\"after\"",
        "<path id=\"later\" d=\"M0 60 L10 60\" stroke=\"#000\"/><path id=\"after\"");
    text = distinct(text, "inseparable");
    const Image image(parseDocument(text));
    ASSERT_TRUE(image);
    // The shape beyond the page is still there, which shows that the group was left uncut.
    EXPECT_NE(shapeById(image.get(), "outside"), nullptr);
    EXPECT_EQ(SvgWarnings::messages(),
        QStringList {
            "the document: page clip: the background's shapes could not be told apart from the rest of "
            "the page; not clipped"});
}

TEST(DocumentParse, TheThirtyThirdTextEvictsTheOldest)
{
    std::vector<std::string> texts;
    for (int i = 0; i < 33; ++i)
        texts.push_back(distinct(composedPage(), "evict " + std::to_string(i)));
    const std::uint64_t count = pageClipComputeCount();
    for (const std::string &text : texts)
        Image(parseDocument(text));
    EXPECT_EQ(pageClipComputeCount(), count + 33);
    // The newest text is asked for first. Asking for the oldest computes it again and stores it,
    // which would push out another entry before this check.
    Image(parseDocument(texts.back()));
    EXPECT_EQ(pageClipComputeCount(), count + 33);
    EXPECT_EQ(shapeIds(Image(parseDocument(texts.front())).get()), kClippedShapes);
    EXPECT_EQ(pageClipComputeCount(), count + 34);
}

TEST(DocumentParse, TheDigestSeparatesTextsWhoseHashesCollide)
{
    // Every text now hashes to 7. The two texts differ in a single digit, so their lengths are
    // equal too and only their content can tell them apart.
    setPageClipHashHook([](std::string_view) { return std::uint64_t {7}; });
    const std::string clippable = distinct(composedPage(), "collide");
    const std::string unclippable
        = distinct(replaced(composedPage(), "data-rv-template=\"1\"", "data-rv-template=\"0\""), "collide");
    const std::uint64_t count = pageClipComputeCount();
    EXPECT_EQ(shapeIds(Image(parseDocument(unclippable)).get()), kAllShapes);
    EXPECT_EQ(shapeIds(Image(parseDocument(clippable)).get()), kClippedShapes);
    // Asking for the first text again shows that the second did not overwrite its entry: three
    // calls, two computations.
    EXPECT_EQ(shapeIds(Image(parseDocument(unclippable)).get()), kAllShapes);
    EXPECT_EQ(pageClipComputeCount(), count + 2);
    // Only EXPECT checks stand above, and they go on after a failure, so this line is reached and
    // later tests don't run with the constant hash.
    setPageClipHashHook({});
}

TEST(CubicPathBounds, TightBoundsOfEachSegment)
{
    struct Case
    {
        const char *name;
        std::vector<float> points;
        std::vector<float> bounds;
    };
    // For y values 0, 10, 10, 0 the curve peaks at t = 0.5 with 0.75 * 10 = 7.5, below its control
    // points. With 0, 3, 3, 0 the squared term of the derivative vanishes, so a root formula that
    // divides by it would fail. The s-curve has two extremes per axis, at t = 0.211 and 0.789.
    const Case cases[] = {
        {"a bulge in y", {0, 0, 0, 10, 10, 10, 10, 0}, {0, 0, 10, 7.5f}},
        {"a linear derivative", {0, 0, 1, 3, 2, 3, 3, 0}, {0, 0, 3, 2.25f}},
        {"two segments", {0, 0, 1, 0, 2, 0, 3, 0, 3, -4, 5, -4, 5, 0}, {0, -3, 5, 0}},
        {"an s-curve", {0, 0, 10, 30, -10, -30, 0, 0}, {-2.88675f, -8.66025f, 2.88675f, 8.66025f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The list holds x and y in turn, so 8 floats make 4 points. Each further segment adds 3
        // points, since it shares its first with the one before.
        const auto count = static_cast<int32_t>(c.points.size() / 2);
        NSVGpath *path = nsvgAllocPath(count);
        std::copy(c.points.begin(), c.points.end(), path->pts);
        const std::array<float, 4> bounds = cubicPathBounds(path);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(bounds[i], c.bounds[i], 1e-4) << i;
        nsvgFreePaths(path);
    }
    // Too few points: the stored bounds.
    NSVGpath *path = nsvgAllocPath(2);
    std::copy_n(std::begin({1.0f, 2.0f, 3.0f, 4.0f}), 4, path->bounds);
    EXPECT_EQ(cubicPathBounds(path), (std::array<float, 4> {1, 2, 3, 4}));
    nsvgFreePaths(path);
    EXPECT_TRUE(imageShapes(nullptr).empty());
}
