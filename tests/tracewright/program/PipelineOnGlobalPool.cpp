// Built against the installed face of the library only (its public headers and
// the shared object), as the application links it: a two-stage pipeline whose
// first stage splits its work over the global pool.

#include "tracewright/pipeline/ProcessingPipeline.h"
#include "tracewright/threading/ThreadPool.h"

#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tracewright;

// Counts the dark pixels of the image, one pool task per row.
class CountDarkPixels : public IProcessingStage
{
public:
    // Fans the rows out to the pool and gathers them again before returning, so the context is
    // written by the calling thread alone.
    bool process(RenderContext &context) const override
    {
        const Image &image = context.working_image;
        std::vector<std::future<int>> rows;
        for (int y = 0; y < image.height; ++y) {
            // The row number is captured by value because the loop goes on changing it, while the
            // image is captured by reference and has to outlive the tasks. Tasks only read pixels
            // and keep their own count, so they need no lock.
            rows.push_back(threading::get_global_pool().submit([&image, y] {
                int dark = 0;
                for (int x = 0; x < image.width; ++x)
                    dark += image.pixels[y * image.width + x].r < 128 ? 1 : 0;
                return dark;
            }));
        }
        int dark = 0;
        // Waits for each row in turn; the sum doesn't depend on which task finishes first.
        for (auto &row : rows)
            dark += row.get();
        context.record_stage_metadata(get_name(), "dark=" + std::to_string(dark));
        // The count travels to the next stage as that many empty paths, of which only the number
        // matters.
        for (int i = 0; i < dark; ++i)
            context.generated_paths.emplace_back();
        return true;
    }
    std::string get_name() const override { return "Count"; }
    std::string get_description() const override { return "counts dark pixels"; }
};

class WriteSvg : public IProcessingStage
{
public:
    bool process(RenderContext &context) const override
    {
        context.final_svg = "<svg paths=\"" + std::to_string(context.generated_paths.size()) + "\"/>";
        return true;
    }
    std::string get_name() const override { return "SVG Generation"; }
    std::string get_description() const override { return "writes the SVG"; }
    bool can_skip(const RenderContext &context) const override { return context.generated_paths.empty(); }
};

}  // namespace

int main()
{
    Image image;
    image.width = 64;
    image.height = 48;
    image.pixels.resize(64 * 48, Color {255, 255, 255, 255});
    // Rows 0, 2, ... 46 each get one black pixel in column 5, so 24 pixels fall below the red
    // threshold of 128 and the white rest does not.
    for (int y = 0; y < 48; y += 2)
        image.pixels[y * 64 + 5] = Color {0, 0, 0, 255};

    ProcessingPipeline pipeline(image, DocumentMetadata(), {Color {0, 0, 0, 255}});
    // Counting must come first, since the writer reads the size of the path list it fills.
    pipeline.add_stage(std::make_shared<CountDarkPixels>()).add_stage(std::make_shared<WriteSvg>());
    const bool ran = pipeline.run();
    const RenderContext &context = pipeline.get_context();
    const bool expected = ran && pipeline.get_final_svg() == "<svg paths=\"24\"/>"
        && context.stage_metadata.at("Count") == "dark=24" && context.stage_timings.size() == 2
        && pipeline.get_processing_summary().ends_with("Status: SUCCESS\n")
        && threading::get_global_pool().worker_count() > 0;
    if (!expected) {
        std::fputs(pipeline.get_processing_summary().c_str(), stderr);
        return 1;
    }
    return 0;
}
