// The road from the image tool's settings to the library: presets, the
// configuration built for each mode, and one real run of a small image.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imagetool/PipelineAdapter.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"
#include "tracewright/pipeline/ConfigPresets.h"

using tracewright::ConfigPresets;
using tracewright::PipelineConfig;
namespace adapter = rv::imagetool::PipelineAdapter;

namespace {

// A run on A4 paper with a 10 mm margin and eight colours.
rv::imagetool::ConversionSettings settingsFor(const char *mode)
{
    // Fields not set here keep their defaults, so a test states just what it depends on. The paper
    // and margin leave a drawable area of 190 x 277 mm.
    rv::imagetool::ConversionSettings settings;
    settings.renderMode = QString::fromLatin1(mode);
    settings.paperWidthMM = 210.0;
    settings.paperHeightMM = 297.0;
    settings.paperMarginMM = 10.0;
    settings.colorCount = 8;
    return settings;
}

// Goes through the two steps in their required order: the preset supplies the base and buildConfig
// then writes the settings over it.
PipelineConfig built(const rv::imagetool::ConversionSettings &settings)
{
    PipelineConfig config = adapter::presetForMode(settings);
    adapter::buildConfig(config, settings);
    return config;
}

// A small picture: a dark square on a light ground.
tracewright::Image smallImage(int width, int height)
{
    tracewright::Image image;
    image.width = width;
    image.height = height;
    // Fills the whole picture with the ground colour first; the loops then overwrite the middle.
    // The cast comes before the multiplication so that the size isn't computed in int.
    image.pixels.resize(static_cast<std::size_t>(width) * height, tracewright::Color {235, 230, 220, 255});
    // Covers the middle half in both directions: in a 180 x 120 picture, columns 45 to 134 and
    // rows 30 to 89.
    for (int y = height / 4; y < height * 3 / 4; ++y) {
        for (int x = width / 4; x < width * 3 / 4; ++x)
            image.pixels[static_cast<std::size_t>(y) * width + x] = tracewright::Color {40, 50, 120, 255};
    }
    return image;
}

// Holds both colours of smallImage exactly, plus a black that the picture doesn't contain.
const std::vector<tracewright::Color> kPalette {{0, 0, 0, 255}, {40, 50, 120, 255}, {235, 230, 220, 255}};

}  // namespace

// Mode names are matched exactly, so "Lines" falls back to the minimal preset just like an unknown
// or empty name. The two paint-shades modes share one preset and differ only in what is written
// over it later. Configurations are compared as a whole, so a stray change to a single compared
// field shows up.
TEST(PipelineAdapterTest, EachModeStartsFromItsPreset)
{
    struct Case
    {
        const char *mode;
        PipelineConfig preset;
    };
    const std::vector<Case> cases {
        {"lines", ConfigPresets::lines()},
        {"paint-by-numbers-v5", ConfigPresets::paint_by_numbers_v5()},
        {"paint-shades", ConfigPresets::paint_shades()},
        {"paint-shades-v2", ConfigPresets::paint_shades()},
        {"pixels", ConfigPresets::minimal()},
        {"Lines", ConfigPresets::minimal()},
        {"", ConfigPresets::minimal()},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(adapter::presetForMode(settingsFor(c.mode)) == c.preset) << '"' << c.mode << '"';
}

// Covers what buildConfig writes regardless of mode, including "pixels", which has no mode
// configuration of its own.
TEST(PipelineAdapterTest, EveryModeSharesPathOrderColourSpaceAndTheExportGroup)
{
    for (const char *mode : {"lines", "paint-by-numbers-v5", "paint-shades", "paint-shades-v2", "pixels"}) {
        SCOPED_TRACE(mode);
        rv::imagetool::ConversionSettings settings = settingsFor(mode);
        settings.lineCap = QStringLiteral("round");
        settings.lineJoin = QStringLiteral("bevel");
        settings.sortByLightness = true;
        settings.includeMetadata = false;
        settings.lineOpacity = 65;
        settings.paperWidthMM = 300.0;
        settings.paperHeightMM = 400.0;
        settings.paperMarginMM = 12.5;
        // Run with both values because the flag is inverted on its way: grouping by colour means
        // that the order is not preserved.
        for (const bool group : {true, false}) {
            settings.groupByColor = group;
            PipelineConfig preset = adapter::presetForMode(settings);
            // These four fields are set to the opposite of what is expected afterwards. Without
            // that, a preset that already held the right values would hide a buildConfig that
            // never wrote them.
            preset.fill_before_form = true;
            preset.optimization_algorithm = 2;
            preset.use_oklab = false;
            preset.enable_path_optimization = false;
            adapter::buildConfig(preset, settings);
            const PipelineConfig &config = preset;
            EXPECT_TRUE(config.enable_path_optimization);
            EXPECT_EQ(config.optimization_algorithm, 1);
            EXPECT_TRUE(config.use_oklab);
            EXPECT_FALSE(config.fill_before_form);
            EXPECT_EQ(config.line_cap, "round");
            EXPECT_EQ(config.line_join, "bevel");
            EXPECT_TRUE(config.sort_by_luminance);
            EXPECT_EQ(config.preserve_order, !group);
            EXPECT_FALSE(config.include_metadata);
            EXPECT_EQ(config.opacity_percent, 65);
            EXPECT_EQ(config.document_width_mm, 300.0);
            EXPECT_EQ(config.document_height_mm, 400.0);
            EXPECT_EQ(config.margin_mm, 12.5);
        }
    }
}

// Uses values that can be told apart, such as a 5 mm stroke beside a 7 mm lines brush, so that a
// setting written to the wrong field is noticed. One settings object serves the four modes, and
// only renderMode changes between them.
TEST(PipelineAdapterTest, TheFourModesWriteTheirSettingsThroughTheirConfiguration)
{
    rv::imagetool::ConversionSettings settings;
    settings.strokeWidthMM = 5.0;
    settings.lineOpacity = 40;
    settings.colorCount = 11;
    settings.colorMatchHueBias = 3.5f;
    settings.detailTraceBlockSize = 15;
    settings.detailTraceEnabled = false;
    settings.linesAngleDegrees = 33.0;
    settings.linesBrushWidthMM = 7.0;
    settings.includeWhite = true;
    settings.linesDitheringAlgorithm = QStringLiteral("atkinson");
    settings.paintV5MmcqQuality = 22.0;
    settings.paintByNumbersEnableFormGeneration = true;
    settings.paintOpacity = 0.75f;
    settings.paintShadesDetailWidthMM = 6.0;
    settings.strokeOverlapMM = 0.5;
    settings.paintShadesSoftEdgeBlurRadius = 2.5;
    settings.paintShadesV2BaseSeedDensity = 3000;
    settings.paintShadesV2FidelityWeight = 4.0;
    settings.paintShadesV2UseMultiBrush = true;
    settings.paintShadesV2MultiBrushSizes = QStringLiteral("2, 10,5");

    for (const char *mode : {"lines", "paint-by-numbers-v5", "paint-shades", "paint-shades-v2"}) {
        settings.renderMode = QString::fromLatin1(mode);
        PipelineConfig config = adapter::presetForMode(settings);
        // The return value says whether the mode has a configuration of its own. It is true for
        // these four and false for "pixels" further down.
        EXPECT_TRUE(adapter::applyModeConfig(config, settings)) << mode;
        // Detail tracing and the colour-match bias are written in the same way by all four modes.
        EXPECT_EQ(config.detail_trace.block_size, 15) << mode;
        EXPECT_FALSE(config.detail_trace_enabled) << mode;
        EXPECT_TRUE(config.palette_bias.use_hue_biased_distance) << mode;
        EXPECT_EQ(config.palette_bias.hue_bias_weight, 3.5f) << mode;
    }

    settings.renderMode = QStringLiteral("lines");
    PipelineConfig lines = built(settings);
    EXPECT_EQ(lines.form_algorithm, tracewright::FormGenerationAlgorithm::SIMPLE_LINES);
    // The lines mode takes its own brush width of 7 mm, not the general stroke width of 5 mm.
    EXPECT_EQ(lines.stroke_width_mm, 7.0);
    EXPECT_EQ(lines.lines.angle_degrees, 33.0);
    // Inverted on the way: including white means not skipping it.
    EXPECT_FALSE(lines.lines.skip_white);
    EXPECT_EQ(lines.lines.dithering_algorithm, "atkinson");
    // The percentage becomes a fraction: 40 gives 0.4.
    EXPECT_EQ(lines.opacity, 0.4f);

    settings.renderMode = QStringLiteral("paint-by-numbers-v5");
    const PipelineConfig shapes = built(settings);
    EXPECT_EQ(shapes.fill_algorithm, tracewright::FillGenerationAlgorithm::PAINT_BY_NUMBERS);
    EXPECT_EQ(shapes.paint_by_numbers.mmcq_quality, 22.0);
    EXPECT_EQ(shapes.paint_by_numbers.paint_opacity, 0.75f);
    // The colour count reaches two fields, the general one and the mode's own palette size, and
    // they have to agree.
    EXPECT_EQ(shapes.num_colors, 11);
    EXPECT_EQ(shapes.paint_by_numbers.palette_size, 11);
    // The outline width doesn't follow the 5 mm stroke width set above.
    EXPECT_EQ(shapes.coherent_line_config.stroke_width_mm, 0.25);
    EXPECT_EQ(shapes.paint_by_numbers.narrow_region_mm, 10.0);
    EXPECT_EQ(shapes.smoothing.base_radius, 2.5);

    settings.renderMode = QStringLiteral("paint-shades");
    const PipelineConfig shades = built(settings);
    EXPECT_EQ(shades.fill_algorithm, tracewright::FillGenerationAlgorithm::PAINT_SHADES);
    EXPECT_EQ(shades.paint_shades.detail_width_mm, 6.0);
    EXPECT_EQ(shades.paint_shades.infill_spacing_mm, 2.5);
    EXPECT_EQ(shades.paint_shades.soft_edge_blur_radius_mm, 2.5f);
    EXPECT_EQ(shades.paint_shades.palette_size, 11);

    settings.renderMode = QStringLiteral("paint-shades-v2");
    // Starts after the other modes were built, so the first message captured belongs to this one.
    rv::test::MessageCapture capture;
    const PipelineConfig v2 = built(settings);
    EXPECT_EQ(v2.fill_algorithm, tracewright::FillGenerationAlgorithm::PAINT_SHADES_V2);
    EXPECT_TRUE(v2.paint_shades_v2.enable);
    EXPECT_EQ(v2.paint_shades_v2.base_seed_density, 3000);
    // The setting is a double and the configuration field a float; 4.0 survives the conversion
    // exactly.
    EXPECT_EQ(v2.paint_shades_v2.fidelity_weight, 4.0f);
    // The text "2, 10,5" is split at the commas, the blank is tolerated, and the sizes end up
    // sorted with the largest first.
    EXPECT_EQ(v2.paint_shades_v2.multi_brush_sizes, (std::vector<double> {10.0, 5.0, 2.0}));
    // Pins the text and order of the first five messages. The relaxation steps and the saturation
    // weight were not set above, so 3 and 0 are defaults.
    EXPECT_EQ(capture.messages().mid(0, 5),
        QStringList({"[DEBUG] PipelineAdapter Paint Shades V2 config:", "  voronoiRelaxationSteps: 3",
            "  baseSeedDensity: 3000", "  fidelityWeight: 4", "  saturationWeight: 0"}));
}

TEST(PipelineAdapterTest, PaintShapesLogsItsWaterWashChoice)
{
    rv::imagetool::ConversionSettings settings = settingsFor("paint-by-numbers-v5");
    settings.paintV5EnableWaterWash = true;
    // Has to be in place before the configuration is built, since the message is logged during the
    // build. The returned configuration isn't needed.
    rv::test::MessageCapture capture;
    built(settings);
    // value(0) gives an empty string when nothing was logged, so a missing message fails the
    // comparison instead of reading past the end of the list.
    EXPECT_EQ(capture.messages().value(0),
        QStringLiteral("[DEBUG] PipelineAdapter modeConfig water wash - enable: true before color: true"));
}

TEST(PipelineAdapterTest, OtherModesGetTheGenericSettings)
{
    rv::imagetool::ConversionSettings settings = settingsFor("pixels");
    PipelineConfig untouched = adapter::presetForMode(settings);
    // A mode without its own configuration reports false and must leave the preset as it was,
    // which the whole comparison on the next line confirms.
    EXPECT_FALSE(adapter::applyModeConfig(untouched, settings));
    EXPECT_TRUE(untouched == ConfigPresets::minimal());

    settings.strokeWidthMM = 4.0;
    settings.lineOpacity = 80;
    // buildConfig falls back to the general settings here: stroke width, opacity as a fraction (80
    // gives 0.8), colour count and path smoothing.
    PipelineConfig config = built(settings);
    EXPECT_EQ(config.stroke_width_mm, 4.0);
    EXPECT_EQ(config.opacity, 0.8f);
    EXPECT_TRUE(config.enable_color_quantization);
    EXPECT_EQ(config.num_colors, 8);
    EXPECT_TRUE(config.enable_path_smoothing);
    EXPECT_EQ(config.smoothing.base_radius, 2.0);
    EXPECT_EQ(config.smoothing.width_factor, 0.0);
    EXPECT_EQ(config.smoothing.max_radius_ratio, 1.0);
    // The bias is written along with a mode's own configuration, so this path leaves it off.
    EXPECT_FALSE(config.palette_bias.use_hue_biased_distance)
        << "no mode configuration, no colour-match bias";

    settings.strokeWidthMM = 3.0;
    // The smoothing radius is no fixed share of the stroke width: 4 mm gave 2.0 above, while 3 mm
    // gives 3.0.
    EXPECT_EQ(built(settings).smoothing.base_radius, 3.0);

    settings.colorCount = 0;
    config = built(settings);
    // A colour count of zero switches quantization off instead of asking for an empty palette.
    EXPECT_FALSE(config.enable_color_quantization);
    config.validate();
    // After validate() the count reads 2, although the settings asked for 0.
    EXPECT_EQ(config.num_colors, 2);
}

TEST(PipelineAdapterTest, AModeWithoutItsOwnConfigurationRunsToAnSvg)
{
    rv::imagetool::ConversionSettings settings = settingsFor("pixels");
    // Passed by address, so it has to live until generateSvg returns. It stays false: this run is
    // not cancelled.
    std::atomic<bool> cancel {false};
    rv::test::MessageCapture capture;
    const rv::imagetool::ConversionResult result = adapter::generateSvg(
        smallImage(180, 120), kPalette, settings, [](double, const std::string &, const std::string &) {},
        &cancel);
    // Stops the test here on failure, with the error text, as the checks below describe a finished
    // run.
    ASSERT_TRUE(result.success) << result.error;
    EXPECT_TRUE(result.error.empty());
    // rfind with position 0 can match only at the very start, so this tests that the summary
    // begins with its heading.
    EXPECT_EQ(result.summary.rfind("=== Processing Summary ===", 0), 0u) << result.summary;
    // The minimal preset draws no paths, and the library writes no SVG without paths.
    EXPECT_TRUE(result.svg.empty() || result.svg.find("<svg") != std::string::npos);
    EXPECT_TRUE(result.brushSvgs.empty());

    const QStringList log = capture.messages();
    EXPECT_EQ(log.value(0), QStringLiteral("=== Pipeline-Based SVG Generation ==="));
    // The paper less the margin on both sides: 210 - 2 x 10 = 190 and 297 - 2 x 10 = 277.
    EXPECT_TRUE(log.contains(QStringLiteral("Drawable area: 190 x 277 mm"))) << log.join('\n').toStdString();
    // The content keeps the picture's 3:2 shape and stays inside the drawable area, 180 of its 190
    // mm wide.
    EXPECT_TRUE(log.contains(QStringLiteral("Content/canvas dimensions: 180 x 120 mm")));
    EXPECT_TRUE(log.contains(QStringLiteral("Image pixel dimensions: 180 x 120")));
    EXPECT_TRUE(log.contains(QStringLiteral("  content_width_mm: 180")));
    EXPECT_TRUE(log.contains(QStringLiteral("=== Pipeline Summary ===")));
    // filter() keeps the messages that contain the text, so this requires the configuration to be
    // logged exactly once.
    EXPECT_EQ(log.filter(QStringLiteral("Pipeline config: === Pipeline Configuration ===")).size(), 1);
}

// The counterpart of the run above: with "zoomToFill" the content takes the full 190 x 277 mm,
// although the 40 x 30 picture has quite another shape.
TEST(PipelineAdapterTest, ZoomToFillDrawsOverTheWholeDrawableArea)
{
    rv::imagetool::ConversionSettings settings = settingsFor("pixels");
    settings.fillMode = QStringLiteral("zoomToFill");
    rv::test::MessageCapture capture;
    const rv::imagetool::ConversionResult result
        = adapter::generateSvg(smallImage(40, 30), kPalette, settings, {}, nullptr);
    EXPECT_TRUE(result.success) << result.error;
    EXPECT_TRUE(capture.messages().contains(QStringLiteral("Content/canvas dimensions: 190 x 277 mm")))
        << capture.messages().join('\n').toStdString();
    // The configuration has to receive the same height as the one logged for the canvas.
    EXPECT_TRUE(capture.messages().contains(QStringLiteral("  content_height_mm: 277")));
}
