// Parse throughput of the SVG parser on a large generated drawing (about
// 50 MB: layers, nested transformed groups, paths with every command and
// arcs, basic shapes and a few thousand uses of one symbol), with a pugixml
// document load of the same text as a yardstick.

#include "gcodecore/svg/SvgImage.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <malloc.h>
#include <sys/resource.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t kTargetBytes = 50u * 1024u * 1024u;
constexpr int kCellsPerUse = 60;

class DrawingWriter
{
public:
    explicit DrawingWriter(std::string &out)
        : m_out(out)
    { }

    DrawingWriter &text(const char *s)
    {
        m_out += s;
        return *this;
    }
    DrawingWriter &num(double value)
    {
        char buffer[32];
        const auto result
            = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 2);
        m_out.append(buffer, result.ptr);
        return *this;
    }
    DrawingWriter &integer(long value)
    {
        m_out += std::to_string(value);
        return *this;
    }
    DrawingWriter &pt() { return num(coord()).text(" ").num(coord()); }
    DrawingWriter &rel() { return num(offset()).text(",").num(offset()); }
    DrawingWriter &colour()
    {
        char buffer[8];
        std::snprintf(buffer, sizeof(buffer), "#%06x", static_cast<unsigned>(m_random() & 0xFFFFFF));
        return text(buffer);
    }

    double coord() { return std::uniform_real_distribution<double>(0.0, 200.0)(m_random); }
    double offset() { return std::uniform_real_distribution<double>(-10.0, 10.0)(m_random); }
    double angle() { return std::uniform_real_distribution<double>(-180.0, 180.0)(m_random); }

private:
    std::string &m_out;
    std::mt19937 m_random {20261216};
};

void writePath(DrawingWriter &w, long id)
{
    w.text(R"(<path id="p)").integer(id).text(R"(" d="M)").pt();
    w.text(" L").pt().text(" H").num(w.coord()).text(" V").num(w.coord());
    w.text(" C").pt().text(" ").pt().text(" ").pt().text(" S").pt().text(" ").pt();
    w.text(" Q").pt().text(" ").pt().text(" T").pt();
    w.text(" A").num(20).text(",").num(12).text(" ").num(w.angle()).text(" 0,1 ").pt();
    w.text(" l").rel().text(" h").num(w.offset()).text(" v").num(w.offset());
    w.text(" c").rel().text(" ").rel().text(" ").rel().text(" s").rel().text(" ").rel();
    w.text(" q").rel().text(" ").rel().text(" t").rel();
    w.text(" a").num(8).text(" ").num(5).text(" ").num(w.angle()).text(" 1 0 ").rel().text(R"( Z"/>)");
}

void writeShapes(DrawingWriter &w)
{
    w.text(R"(<rect x=")").num(w.coord()).text(R"(" y=")").num(w.coord());
    w.text(R"(" width="12" height="8" rx="2"/>)");
    w.text(R"(<circle cx=")").num(w.coord()).text(R"(" cy=")").num(w.coord()).text(R"(" r="5"/>)");
    w.text(R"(<ellipse cx=")").num(w.coord()).text(R"(" cy=")").num(w.coord()).text(R"(" rx="6" ry="3"/>)");
    w.text(R"(<line x1=")").num(w.coord()).text(R"(" y1=")").num(w.coord());
    w.text(R"(" x2=")").num(w.coord()).text(R"(" y2=")").num(w.coord()).text(R"("/>)");
    w.text(R"(<polyline points=")").pt().text(",").pt().text(" ").pt().text(" ").pt().text(R"("/>)");
    w.text(R"(<polygon points=")").pt().text(" ").pt().text(" ").pt().text(R"("/>)");
}

// One group of a layer: a transformed outer group, a styled inner group and
// a path and the basic shapes inside.
void writeCell(DrawingWriter &w, long cell)
{
    w.text(R"(<g id="g)")
        .integer(cell)
        .text(R"(" transform="translate()")
        .pt()
        .text(") rotate(")
        .num(w.angle());
    w.text(R"~()"><g transform="scale(0.9)" style="fill:none;stroke:)~")
        .colour()
        .text(R"(;stroke-width:0.3">)");
    writePath(w, cell);
    writeShapes(w);
    w.text("</g></g>\n");
}

// The drawing written up to about `targetBytes`, made once per size.
const std::string &drawing(std::size_t targetBytes)
{
    static std::map<std::size_t, std::string> made;
    auto found = made.find(targetBytes);
    if (found != made.end())
        return found->second;
    const std::string text = [targetBytes] {
        std::string out;
        out.reserve(targetBytes + 4096);
        DrawingWriter w(out);
        w.text(R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" )");
        w.text(R"(xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" )");
        w.text(R"(width="420mm" height="297mm" viewBox="0 0 420 297">)");
        w.text(R"(<defs><symbol id="mark"><circle r="2"/><path d="M-3 0 A3 3 0 1 1 3 0 L0 4 Z"/>)");
        w.text(R"(<rect x="-1" y="-1" width="2" height="2"/></symbol></defs>)");
        long cell = 0;
        for (int layer = 0; out.size() < targetBytes; ++layer) {
            w.text(R"(<g inkscape:groupmode="layer" inkscape:label="Layer )").integer(layer).text(R"(">)");
            for (int i = 0; i < 1000 && out.size() < targetBytes; ++i, ++cell) {
                writeCell(w, cell);
                if (cell % kCellsPerUse == 0)
                    w.text(R"(<use href="#mark" x=")")
                        .num(w.coord())
                        .text(R"(" y=")")
                        .num(w.coord())
                        .text(R"("/>)");
            }
            w.text("</g>\n");
        }
        w.text("</svg>\n");
        return out;
    }();
    return made.emplace(targetBytes, text).first->second;
}

// Minor page faults of the whole process so far (every thread's).
long minorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

long shapeCount(const rvsvgcore::NSVGimage &image)
{
    long count = 0;
    for (const rvsvgcore::NSVGshape *shape = image.shapes; shape; shape = shape->next)
        ++count;
    return count;
}

void BM_NsvgParse(benchmark::State &state)
{
    const std::string &text = drawing(static_cast<std::size_t>(state.range(0)) * 1024u * 1024u);
    std::vector<char> buffer(text.size() + 1);
    long shapes = 0;
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
        // Each run starts from a trimmed heap, so what ran before (the other
        // parser, or the drawing's making) doesn't lend it warm pages.
        malloc_trim(0);
        const long faultsBefore = minorFaults();
        state.ResumeTiming();
        rvsvgcore::NSVGimage *image = rvsvgcore::nsvgParse(buffer.data(), "mm", 96.0f);
        state.PauseTiming();
        faults += minorFaults() - faultsBefore;
        shapes = image ? shapeCount(*image) : 0;
        rvsvgcore::nsvgDelete(image);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["shapes"] = static_cast<double>(shapes);
    // Pages the parse touched first (the kernel clears each one): on small
    // pages a fault each, which costs the parse as much as a share of its work.
    state.counters["page_faults"]
        = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
    state.counters["shapes/s"]
        = benchmark::Counter(static_cast<double>(shapes), benchmark::Counter::kIsIterationInvariantRate);
    // Time per megabyte beside the rate: the same at 1 MB and at 50 MB when parsing grows linearly.
    state.counters["per_mb"] = benchmark::Counter(static_cast<double>(text.size()) / 1e6,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NsvgParse)
    ->ArgName("mb")
    ->Arg(1)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_PugixmlLoadYardstick(benchmark::State &state)
{
    const std::string &text = drawing(kTargetBytes);
    std::vector<char> buffer(text.size() + 1);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
        // Each run starts from a trimmed heap, so what ran before (the other
        // parser, or the drawing's making) doesn't lend it warm pages.
        malloc_trim(0);
        state.ResumeTiming();
        auto document = std::make_unique<pugi::xml_document>();
        const pugi::xml_parse_result result = document->load_buffer_inplace(buffer.data(), text.size());
        benchmark::DoNotOptimize(result.status);
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_PugixmlLoadYardstick)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
