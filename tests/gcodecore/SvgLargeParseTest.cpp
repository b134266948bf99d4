// Parses of large drawings. Shapes built on threads beside the scan, or in
// batches by the scan alone on one core, against shapes built on the scan's
// own thread one by one: the same records, in the same order, to the bit.
// Shapes moved into the output unit in runs side by side: the image's box is
// still that of its shapes.

#include "SvgTestSupport.h"

#include "gcodecore/svg/SvgParseContext.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>

namespace {

using namespace svgtest;
using rvsvgcore::svgparse::ParseSettings;

template <typename T> void put(std::string &out, const T &value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof(value));
}

// Every field of every record but the links, floats by their bits.
std::string recordsOf(const rvsvgcore::NSVGimage &image)
{
    std::string out;
    put(out, image.bounds);
    put(out, image.width);
    put(out, image.height);
    for (const float value : {image.viewMinX, image.viewMinY, image.viewWidth, image.viewHeight})
        put(out, value);
    put(out, image.alignType);
    put(out, image.shapeCount);
    put(out, image.flags);
    for (const auto *keys : {image.strokeColors.get(), image.groupNumbers.get(), image.layerIds.get()}) {
        for (const int32_t key : *keys)
            put(out, key);
        out += '|';
    }
    std::map<int32_t, std::string> names(image.groupNames.begin(), image.groupNames.end());
    for (const auto &[id, name] : names)
        out += std::to_string(id) + "=" + name + ";";
    for (const rvsvgcore::NSVGshape *shape : shapesOf(image)) {
        out.append(shape->id, sizeof(shape->id));
        out.append(shape->href, sizeof(shape->href));
        put(out, shape->layerId);
        put(out, shape->fill.type);
        put(out, shape->fill.color);
        put(out, shape->stroke.type);
        put(out, shape->stroke.color);
        put(out, shape->groupNumber);
        put(out, shape->opacity);
        put(out, shape->strokeWidth);
        put(out, shape->bounds);
        put(out, shape->xform);
        put(out, shape->useWidth);
        put(out, shape->useHeight);
        put(out, shape->index);
        put(out, shape->fillRule);
        put(out, shape->visible);
        for (const rvsvgcore::NSVGpath *path : pathsOf(*shape)) {
            put(out, path->bounds);
            put(out, path->npts);
            put(out, path->end);
            out.append(reinterpret_cast<const char *>(path->pts), sizeof(float) * 2 * path->npts);
        }
        out += '#';
    }
    return out;
}

std::string parsedRecords(std::string text, size_t buildShapesBesideFrom)
{
    ParseSettings settings;
    settings.buildShapesBesideFrom = buildShapesBesideFrom;
    const ImagePtr image(rvsvgcore::svgparse::parseWith(text.data(), "mm", 96.0f, settings));
    return image ? recordsOf(*image) : std::string("no image");
}

// Confines the calling thread to the core it runs on while it lives: a
// parse there builds its batches itself, with no threads beside it.
class OnOneCore
{
public:
    OnOneCore()
    {
        m_confined = sched_getaffinity(0, sizeof(m_allowed), &m_allowed) == 0;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        m_confined = m_confined && sched_setaffinity(0, sizeof(one), &one) == 0;
    }
    ~OnOneCore()
    {
        if (m_confined)
            sched_setaffinity(0, sizeof(m_allowed), &m_allowed);
    }
    OnOneCore(const OnOneCore &) = delete;
    OnOneCore &operator=(const OnOneCore &) = delete;
    bool confined() const { return m_confined; }

private:
    cpu_set_t m_allowed;
    bool m_confined = false;
};

void expectSameBesideAndInline(const std::string &text, const std::string &name)
{
    const std::string inlineRecords = parsedRecords(text, std::numeric_limits<size_t>::max());
    const std::string besideRecords = parsedRecords(text, 0);
    EXPECT_TRUE(inlineRecords == besideRecords) << name;
    const OnOneCore oneCore;
    if (!oneCore.confined())
        GTEST_SKIP() << "this process may not be pinned to one core here";
    EXPECT_TRUE(inlineRecords == parsedRecords(text, 0)) << name << " (one core)";
}

// Enough elements for many batches, so that threads make them out of turn:
// every drawable kind, hidden and unseen ones, defs, symbols and their uses,
// uses of groups and of uses,
// layers, a switch and a nested svg that changes the view box.
std::string mixedDrawing(int cells = 3000)
{
    std::ostringstream out;
    out << R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape")"
        << R"( width="200mm" height="150mm" viewBox="0 0 200 150">)";
    out << R"(<defs><path id="kept" d="M0 0 L5 5"/><circle id="dot" r="1"/></defs>)";
    for (int i = 0; i < cells; ++i) {
        const double x = (i * 37) % 200;
        const double y = (i * 53) % 150;
        if (i % 500 == 0)
            out << R"(<symbol id="s)" << i << R"(" viewBox="0 0 10 10"><rect width="4" height="3"/>)"
                << R"(<use href="#dot"/></symbol>)";
        if (i % 250 == 0)
            out << R"(<g inkscape:groupmode="layer" inkscape:label="L)" << i
                << R"~(" transform="rotate(3)">)~";
        out << R"(<g id="g)" << i << R"(" style="stroke:#)" << (i % 7) << (i % 5) << R"(0000;fill:none">)";
        out << R"(<path id="p)" << i << R"(" d="M)" << x << " " << y << " c 3,1 4,5 " << (i % 9)
            << R"(,2 a4 3 20 0 1 5 5 z m 2 2 q 1 4 3 0 t 4 0"/>)";
        out << R"(<rect x=")" << x << R"(" y=")" << y << R"(" width="8%" height="4" rx="1"/>)";
        out << R"(<circle cx=")" << y << R"(" cy=")" << x << R"(" r="2" opacity=")" << (i % 3 == 0 ? 0 : 1)
            << R"("/>)";
        out << R"(<ellipse cx="5" cy="6" rx="3" ry="2" display=")" << (i % 11 == 0 ? "none" : "inline")
            << R"("/>)";
        out << R"(<line x1="0" y1="0" x2=")" << x << R"(" y2="9" visibility=")"
            << (i % 13 == 0 ? "hidden" : "visible") << R"("/>)";
        out << R"(<polyline points="1,2 3,4 )" << x << R"(,6"/><polygon points="0,0 4,0 2,3"/>)";
        if (i % 40 == 0)
            out << R"(<use href="#s)" << (i / 500) * 500 << R"(" x="3" y="4" width="20" height="20"/>)"
                << R"~(<use href="#kept" transform="scale(2)"/>)~";
        // Whole groups copied, and copies of those copies.
        if (i % 40 == 20)
            out << R"(<use id="u)" << i << R"(" href="#g)" << i - 20 << R"(" x="1"/>)";
        if (i % 40 == 20 && i >= 60)
            out << R"(<use href="#u)" << i - 40 << R"(" y="2"/>)";
        if (i % 700 == 0)
            out << R"(<switch><path systemLanguage="fr" d="M0 0 L1 1"/><path d="M2 2 L3 3"/></switch>)";
        out << "</g>";
        if (i % 250 == 249)
            out << "</g>";
        if (i == cells / 2)
            out << R"(<svg viewBox="0 0 400 300"><rect width="50%" height="10"/></svg>)";
    }
    out << "</svg>";
    return out.str();
}

// Enough elements that the batches handed over grow on the way.
TEST(SvgShapeBuilder, ThreadsBesideTheScanFileTheSameRecordsAsTheScanAlone)
{
    const std::string drawing = mixedDrawing(5000);
    const ImagePtr image = parse(drawing, "mm");
    ASSERT_TRUE(image);
    EXPECT_GT(image->shapeCount, 5000 * 6);
    EXPECT_TRUE(image->flags & rvsvgcore::NSVG_FLAG_HAS_LAYERS);
    expectSameBesideAndInline(drawing, "mixed drawing");
}

TEST(SvgShapeBuilder, EverySvgOfTheTestsParsesTheSameBesideTheScan)
{
    int compared = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(RV_TESTS_DIR)) {
        // The hostile drawings spend their time resolving uses, after the scan.
        if (entry.path().extension() != ".svg" || entry.path().parent_path().filename() == "hostile")
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        expectSameBesideAndInline(text.str(), entry.path().string());
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

// A parse whose text ends inside a batch, or inside an element, still files
// everything handed over.
TEST(SvgShapeBuilder, TextsEndingMidwayFileWhatWasRead)
{
    const std::string drawing = mixedDrawing();
    for (const size_t length : {size_t {300}, drawing.size() / 3, drawing.size() / 2 + 17}) {
        const std::string cut = drawing.substr(0, length);
        expectSameBesideAndInline(cut, "cut at " + std::to_string(length));
    }
}

// The image's box folded from its shapes one by one, first to last.
void expectImageBoxOfItsShapes(const rvsvgcore::NSVGimage &image)
{
    float box[4] = {0, 0, 0, 0};
    for (const rvsvgcore::NSVGshape *shape : shapesOf(image)) {
        for (int i = 0; i < 4; ++i) {
            const bool first = shape == image.shapes;
            box[i] = first ? shape->bounds[i]
                : i < 2    ? std::min(box[i], shape->bounds[i])
                           : std::max(box[i], shape->bounds[i]);
        }
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(image.bounds[i], box[i]) << i;
}

// Far more shapes than one run holds, once after thousands of uses that draw
// nothing (the first run then starts where a later one was to start).
TEST(SvgOutputUnitRuns, TheImageBoxIsTheBoxOfItsShapes)
{
    std::string lostUses;
    for (int i = 0; i < 40000; ++i)
        lostUses += R"(<use href="#nowhere"/>)";
    const std::string drawings[] = {
        mixedDrawing(9000),
        R"(<svg width="100mm" height="80mm" viewBox="-5 -5 100 80">)" + lostUses
            + R"(<circle cx="40" cy="30" r="1"/><path d="M200 7 L-30 9"/></svg>)",
    };
    for (const std::string &text : drawings) {
        const ImagePtr image = parse(text, "mm");
        ASSERT_TRUE(image && image->shapes);
        expectImageBoxOfItsShapes(*image);
    }
}

}  // namespace
