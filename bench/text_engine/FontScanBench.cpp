// The font registry's scan of a folder of 1,000 SVG files: 500 small SVG
// fonts and 500 drawings of 2 MB without any font element, as time per scan.
// The quick scan keeps the drawings from being parsed.

#include "text_engine/FontRegistry.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kFonts = 500;
constexpr int kDrawings = 500;
constexpr std::size_t kDrawingBytes = 2 * 1024 * 1024;

// The number in the family name keeps the 500 fonts apart, since no two files declare the same
// family.
std::string smallFont(int n)
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><defs><font horiz-adv-x=\"500\">"
                      "<font-face font-family=\"Bench Font "
        + std::to_string(n) + "\" units-per-em=\"1000\"/>";
    for (char c = 'a'; c <= 'z'; ++c)
        svg += std::string("<glyph unicode=\"") + c + "\" d=\"M0 0L100 700L200 0M50 350L150 350\"/>";
    return svg + "</font></defs></svg>\n";
}

std::string largeDrawing()
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1000 1000\">\n";
    const std::string path
        = "<path d=\"M10 10L990 990C500 0 0 500 10 10Z\" stroke=\"black\" fill=\"none\"/>\n";
    // The 7 bytes held back are the closing tag and its newline, so the finished drawing stays
    // under 2 MiB, by no more than the length of one path line.
    while (svg.size() + path.size() < kDrawingBytes - 7)
        svg += path;
    return svg + "</svg>\n";
}

// Made once per run and removed at exit.
class ScanFolder
{
public:
    ScanFolder()
    {
        // mkdtemp overwrites the six X in place and so needs a writable buffer; folder_ is set
        // only once the directory exists.
        std::string pattern = (fs::temp_directory_path() / "font-scan-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        folder_ = pattern;
        for (int i = 0; i < kFonts; ++i)
            std::ofstream(folder_ / ("font" + std::to_string(i) + ".svg"), std::ios::binary) << smallFont(i);
        // Built once and written 500 times, so the folder takes about 1 GB of temporary disk
        // space.
        const std::string drawing = largeDrawing();
        for (int i = 0; i < kDrawings; ++i)
            std::ofstream(folder_ / ("drawing" + std::to_string(i) + ".svg"), std::ios::binary) << drawing;
    }
    ~ScanFolder() { fs::remove_all(folder_); }

    std::string path() const { return folder_.string(); }

private:
    fs::path folder_;
};

void scanFolderOfFontsAndDrawings(benchmark::State &state)
{
    // The static outlives the call: the library may call this function several times to settle the
    // iteration count, and later calls reuse the files.
    static const ScanFolder folder;
    for (auto _ : state) {
        // A new registry per iteration keeps a scan from building on the object of the one before.
        text_engine::FontRegistry registry(folder.path());
        registry.scan();
        benchmark::DoNotOptimize(registry.fontList());
    }
}
BENCHMARK(scanFolderOfFontsAndDrawings)->Unit(benchmark::kMillisecond);

}  // namespace
