// The four render-mode configurations: map form, range checks, copies and
// what each writes into a pipeline configuration. Expected values come from
// the modes' own descriptions, not from running them.
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <QMetaType>
#include <QVariantList>

#include <gtest/gtest.h>

#include "imagetool/LinesModeConfig.h"
#include "imagetool/PaintShadesConfig.h"
#include "imagetool/PaintShadesV2Config.h"
#include "imagetool/PaintShapesConfig.h"
#include "rvtest/CommaLocale.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"
#include "tracewright/pipeline/config/PipelineConfig.h"

using tracewright::PipelineConfig;

namespace {

// One row for each configuration, so that the tests can run the same checks on all four through
// IModeConfig. A new mode needs a row here to be covered by them.
struct ModeKind
{
    const char *id;
    // Returns a new object with default values at each call, so that no check sees what an earlier
    // one stored.
    std::function<std::unique_ptr<rv::imagetool::IModeConfig>()> make;
    // The exact size of the mode's map. Adding a field to a mode means raising its number here.
    int keyCount;
};

// The order counts: the range cases of the validate test pick their mode by its position in this
// list, from 0 for Lines to 3 for V2. Append new modes, or renumber those cases.
const std::vector<ModeKind> kModes {
    {"lines", [] { return std::make_unique<rv::imagetool::LinesModeConfig>(); }, 21},
    {"paint-by-numbers-v5", [] { return std::make_unique<rv::imagetool::PaintShapesConfig>(); }, 36},
    {"paint-shades", [] { return std::make_unique<rv::imagetool::PaintShadesConfig>(); }, 38},
    {"paint-shades-v2", [] { return std::make_unique<rv::imagetool::PaintShadesV2Config>(); }, 38},
};

// The keys that the maps of all four modes share.
const QStringList kDetailTraceKeys {"detailTraceEnabled", "detailTraceStrategy", "detailTraceStrokeWidthMM",
    "detailTraceMinPathLengthMM", "detailTraceDogSigma1", "detailTraceDogSigma2", "detailTraceBlockSize",
    "detailTraceThresholdC", "detailTraceLineLengthPx", "detailTraceSmoothingEpsilon",
    "detailTraceSmoothingIterations", "detailTraceWhiteThreshold", "detailTraceEnableWhiteDilation",
    "detailTraceMinContrast"};

// A value of the same type that differs from the one given.
QVariant changed(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return !value.toBool();
    case QMetaType::Int:
        return value.toInt() + 1;
    case QMetaType::Float:
        return value.toFloat() + 0.25f;
    case QMetaType::Double:
        // Representable as a float too: V2 carries its floats as doubles.
        return static_cast<double>(static_cast<float>(value.toDouble() + 0.25));
    // Appending also works for an empty text, which becomes "x".
    default:
        return value.toString() + QStringLiteral("x");
    }
}

// Applies the mode to a new default configuration, so two results can differ only through the
// mode's fields or the arguments. The opacity is a percentage: 80 arrives in the configuration as
// 0.8.
PipelineConfig applied(const rv::imagetool::IModeConfig &mode, int opacity = 80, int colors = 8,
    bool includeWhite = false, double strokeWidth = 4.0)
{
    PipelineConfig cfg;
    mode.applyTo(cfg, opacity, colors, includeWhite, strokeWidth);
    return cfg;
}

}  // namespace

TEST(ModeConfigTest, TheMapFormHoldsEveryFieldUnderItsNameWithItsType)
{
    for (const ModeKind &kind : kModes) {
        SCOPED_TRACE(kind.id);
        const std::unique_ptr<rv::imagetool::IModeConfig> mode = kind.make();
        EXPECT_EQ(mode->modeId(), QString::fromLatin1(kind.id));
        const QVariantMap map = mode->toVariantMap();
        // The count catches a key that was added, dropped or misspelt in the map, which the
        // lookups below would miss for keys they don't name.
        EXPECT_EQ(map.size(), kind.keyCount);
        for (const QString &key : kDetailTraceKeys)
            EXPECT_TRUE(map.contains(key)) << key.toStdString();
        // The detail-trace defaults are the same in all four modes, so one set of expectations
        // serves the whole loop.
        EXPECT_EQ(map.value("detailTraceBlockSize"), QVariant(11));
        EXPECT_EQ(map.value("detailTraceStrokeWidthMM"), QVariant(0.7));
        EXPECT_EQ(map.value("detailTraceWhiteThreshold"), QVariant(254));
        EXPECT_EQ(map.value("detailTraceEnabled"), QVariant(false));
    }

    const QVariantMap lines = rv::imagetool::LinesModeConfig().toVariantMap();
    EXPECT_EQ(lines.value("angleDegrees"), QVariant(90.0));
    EXPECT_EQ(lines.value("brushWidthMM"), QVariant(5.0));
    EXPECT_EQ(lines.value("ditheringAlgorithm"), QVariant(QStringLiteral("floyd-steinberg")));

    // Paint Shapes carries its floats as floats, V2 widens them to doubles.
    const QVariantMap shapes = rv::imagetool::PaintShapesConfig().toVariantMap();
    // The type needs a check of its own, because toFloat() would convert a double just as well.
    EXPECT_EQ(shapes.value("paintOpacity").typeId(), QMetaType::Float);
    EXPECT_EQ(shapes.value("paintOpacity").toFloat(), 0.5f);
    EXPECT_EQ(shapes.value("maxStrokes"), QVariant(2));
    const QVariantMap v2 = rv::imagetool::PaintShadesV2Config().toVariantMap();
    EXPECT_EQ(v2.value("waterStrokeOpacity").typeId(), QMetaType::Double);
    // The widened float is not the double 0.3 but about 0.30000001, so the expectation has to take
    // the same way through float.
    EXPECT_EQ(v2.value("waterStrokeOpacity").toDouble(), static_cast<double>(0.3f));
    // Qt treats a null QString and an empty one as equal, so either form of an unset list passes.
    EXPECT_EQ(v2.value("multiBrushSizes"), QVariant(QString()));
    EXPECT_EQ(rv::imagetool::PaintShadesConfig().toVariantMap().value("minAreaMM2"), QVariant(20.0));
}

// Settings saved with fewer or other keys must still load: a key that is absent keeps its field,
// and an unknown key is ignored without an error.
TEST(ModeConfigTest, APartialMapChangesOnlyItsOwnKeys)
{
    for (const ModeKind &kind : kModes) {
        const QVariantMap defaults = kind.make()->toVariantMap();
        std::unique_ptr<rv::imagetool::IModeConfig> untouched = kind.make();
        untouched->fromVariantMap({});
        untouched->fromVariantMap({{"noSuchKey", 3.0}});
        EXPECT_EQ(untouched->toVariantMap(), defaults) << kind.id;

        for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
            SCOPED_TRACE(std::string(kind.id) + " " + it.key().toStdString());
            // A new object for each key, or the changes of earlier keys would pile up and no
            // longer match the defaults.
            std::unique_ptr<rv::imagetool::IModeConfig> mode = kind.make();
            const QVariant value = changed(it.value());
            mode->fromVariantMap({{it.key(), value}});
            // The whole map is compared, not just the one key, so a key that also writes into
            // another field is caught. insert() replaces the default stored under the key.
            QVariantMap expected = defaults;
            expected.insert(it.key(), value);
            EXPECT_EQ(mode->toVariantMap(), expected);
        }
    }
}

// A value that can't be converted doesn't leave the field at its default: it overwrites it with
// zero, false or an empty text. Callers therefore have to run validate() after loading, since
// fromVariantMap() reports nothing.
TEST(ModeConfigTest, AFailedConversionStoresZeroFalseOrEmptyText)
{
    for (const ModeKind &kind : kModes) {
        SCOPED_TRACE(kind.id);
        const QVariantMap defaults = kind.make()->toVariantMap();
        QVariantMap unreadable;
        // A list of two numbers converts to neither a bool, a number nor a text, so this one value
        // fails for fields of every type.
        for (const QString &key : defaults.keys())
            unreadable.insert(key, QVariantList {1, 2});
        std::unique_ptr<rv::imagetool::IModeConfig> mode = kind.make();
        mode->fromVariantMap(unreadable);
        const QVariantMap after = mode->toVariantMap();
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            if (it.value().typeId() == QMetaType::QString)
                EXPECT_EQ(it.value().toString(), QString());
            else
                EXPECT_EQ(it.value().toDouble(), 0.0);
        }
    }

    rv::imagetool::LinesModeConfig lines;
    // The text isn't a number, so the width becomes 0.0 instead of the default 5.0, and validate()
    // refuses it because a brush width must lie above zero.
    lines.fromVariantMap({{"brushWidthMM", QStringLiteral("wide")}});
    EXPECT_EQ(lines.brushWidthMM, 0.0);
    EXPECT_FALSE(lines.validate());

    rv::imagetool::PaintShapesConfig shapes;
    // Text that does hold a number is converted, so settings that were stored as strings still
    // load.
    shapes.fromVariantMap({{"maxStrokes", QStringLiteral("3")}});
    EXPECT_EQ(shapes.maxStrokes, 3);
}

TEST(ModeConfigTest, ValidateAcceptsTheRangeEndsAndRefusesWhatLiesBeyond)
{
    struct Case
    {
        int mode;  // index into kModes
        // Laid over the mode's defaults, so a case tests one field while all others hold valid
        // values. The empty map tests the defaults themselves.
        QVariantMap values;
        bool valid;
    };
    // Most pairs sit on either side of a limit: 200.0 passes as a minimum stroke length and 200.5
    // doesn't. The block size has a second rule besides its range of 3 to 51: it must be odd, so
    // 12 is refused though it lies well inside.
    const std::vector<Case> cases {
        {0, {}, true},
        {0, {{"detailTraceBlockSize", 3}}, true},
        {0, {{"detailTraceBlockSize", 51}}, true},
        {0, {{"detailTraceBlockSize", 1}}, false},
        {0, {{"detailTraceBlockSize", 53}}, false},
        {0, {{"detailTraceBlockSize", 12}}, false},
        {0, {{"minStrokeLengthMM", 200.0}}, true},
        {0, {{"minStrokeLengthMM", 200.5}}, false},
        {0, {{"minStrokeLengthMM", 0.0}}, false},
        {0, {{"angleDegrees", 0.0}}, true},
        {0, {{"angleDegrees", 180.0}}, true},
        {0, {{"angleDegrees", 180.5}}, false},
        {0, {{"brushWidthMM", 0.0}}, false},
        {0, {{"spacingFactor", 0.0}}, false},
        {0, {{"detailTraceThresholdC", -10.0}}, true},
        {0, {{"detailTraceThresholdC", -10.5}}, false},
        {0, {{"detailTraceLineLengthPx", 5.0}}, true},
        {0, {{"detailTraceLineLengthPx", 100.0}}, true},
        {0, {{"detailTraceLineLengthPx", 4.9}}, false},
        {0, {{"detailTraceStrokeWidthMM", 10.5}}, false},
        {0, {{"detailTraceDogSigma2", 0.5}}, false},
        {1, {{"mmcqQuality", 30.0}}, true},
        {1, {{"mmcqQuality", 31.0}}, false},
        {1, {{"minAreaMM2", 0.5}}, false},
        {1, {{"cornerSmoothingRadius", 0.0}}, true},
        {1, {{"smoothingMultiplier", 3.5}}, false},
        {1, {{"minWidthMM", 0.05}}, false},
        {1, {{"detailTraceBlockSize", 12}}, false},
        {2, {{"minAreaMM2", 4.0}}, true},
        {2, {{"minAreaMM2", 200.0}}, true},
        {2, {{"minAreaMM2", 3.9}}, false},
        {2, {{"detailWidthMM", 8.0}}, true},
        {2, {{"detailWidthMM", 8.5}}, false},
        {2, {{"overlapPercent", 5.0}}, true},
        {2, {{"detailTraceMinPathLengthMM", 0.4}}, false},
        {3, {{"baseSeedDensity", 100}}, true},
        {3, {{"baseSeedDensity", 10000}}, true},
        {3, {{"baseSeedDensity", 99}}, false},
        {3, {{"baseSeedDensity", 10001}}, false},
        {3, {{"voronoiRelaxationSteps", -1}}, false},
        {3, {{"numFillPasses", 0}}, false},
        {3, {{"numFillPasses", 11}}, false},
        {3, {{"waterStrokeOpacity", 0.005}}, false},
        {3, {{"waterDiffusionScale", 3.5}}, false},
        {3, {{"shadeBiasEdgeThreshold", 1.5}}, false},
        // This mode leaves the detail-trace fields unchecked.
        {3, {{"detailTraceBlockSize", 12}}, true},
        {3, {{"detailTraceThresholdC", 50.0}}, true},
    };
    for (const Case &c : cases) {
        std::unique_ptr<rv::imagetool::IModeConfig> mode = kModes[c.mode].make();
        // Loading accepts the bad values too; only validate() below tells them apart.
        mode->fromVariantMap(c.values);
        EXPECT_EQ(mode->validate(), c.valid)
            << kModes[c.mode].id << " " << QVariant(c.values).toString().toStdString() << " "
            << c.values.firstKey().toStdString();
    }
}

TEST(ModeConfigTest, AcloneIsAnIndependentCopy)
{
    for (const ModeKind &kind : kModes) {
        SCOPED_TRACE(kind.id);
        std::unique_ptr<rv::imagetool::IModeConfig> source = kind.make();
        const QVariantMap defaults = source->toVariantMap();
        QVariantMap custom;
        // Every field is moved off its default, because a field that clone() forgot would
        // otherwise go unnoticed: the copy would hold the same default as the source.
        for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
            custom.insert(it.key(), changed(it.value()));
        source->fromVariantMap(custom);

        std::unique_ptr<rv::imagetool::IModeConfig> copy = source->clone();
        EXPECT_EQ(copy->modeId(), source->modeId());
        EXPECT_EQ(copy->toVariantMap(), source->toVariantMap());
        // Writing to the copy and then reading both shows that they share no state: the source
        // must keep the custom values while the copy goes back to the defaults.
        copy->fromVariantMap(defaults);
        EXPECT_EQ(source->toVariantMap(), custom);
        EXPECT_EQ(copy->toVariantMap(), defaults);
    }
}

// Every field reaches the pipeline configuration; the two multi-brush fields
// only together (see the V2 test).
TEST(ModeConfigTest, EveryFieldChangesWhatApplyToWrites)
{
    for (const ModeKind &kind : kModes) {
        // Both sides of the comparison use the same default arguments, so a difference can come
        // only from the one changed field.
        const PipelineConfig baseline = applied(*kind.make());
        const QVariantMap defaults = kind.make()->toVariantMap();
        for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
            // Neither field has an effect alone. With the switch on, the default list is empty and
            // yields no sizes; with a list but the switch off, the sizes are dropped. Either way
            // the result equals the baseline, and the check below would fail.
            if (it.key() == QLatin1String("useMultiBrush") || it.key() == QLatin1String("multiBrushSizes"))
                continue;
            std::unique_ptr<rv::imagetool::IModeConfig> mode = kind.make();
            mode->fromVariantMap({{it.key(), changed(it.value())}});
            // Relies on the equality operator of PipelineConfig: a new pipeline field must take
            // part in it, or a mode that writes the field looks as if it wrote nothing.
            EXPECT_FALSE(applied(*mode) == baseline) << kind.id << " " << it.key().toStdString();
        }
    }
}

TEST(ModeConfigTest, DetailTraceFieldsGoToTheDetailTraceGroupInEveryMode)
{
    // The numbers all differ from each other and from the defaults, so two fields that are swapped
    // on their way into the pipeline show up as well as one that is left out.
    const QVariantMap values {{"detailTraceEnabled", true}, {"detailTraceStrategy", 1},
        {"detailTraceStrokeWidthMM", 1.1}, {"detailTraceMinPathLengthMM", 3.3}, {"detailTraceDogSigma1", 1.7},
        {"detailTraceDogSigma2", 4.5}, {"detailTraceBlockSize", 21}, {"detailTraceThresholdC", -3.5},
        {"detailTraceLineLengthPx", 40.0}, {"detailTraceSmoothingEpsilon", 2.5},
        {"detailTraceSmoothingIterations", 5}, {"detailTraceWhiteThreshold", 240},
        {"detailTraceEnableWhiteDilation", true}, {"detailTraceMinContrast", 22.0}};
    for (const ModeKind &kind : kModes) {
        SCOPED_TRACE(kind.id);
        std::unique_ptr<rv::imagetool::IModeConfig> mode = kind.make();
        mode->fromVariantMap(values);
        const PipelineConfig cfg = applied(*mode);
        const PipelineConfig::DetailTraceConfig &d = cfg.detail_trace;
        // The switch lies beside the detail-trace group in the pipeline configuration, not inside
        // it like the other fields.
        EXPECT_TRUE(cfg.detail_trace_enabled);
        EXPECT_EQ(d.strategy, 1);
        EXPECT_EQ(d.stroke_width_mm, 1.1);
        EXPECT_EQ(d.min_path_length_mm, 3.3);
        EXPECT_EQ(d.dog_sigma1, 1.7);
        EXPECT_EQ(d.dog_sigma2, 4.5);
        EXPECT_EQ(d.block_size, 21);
        EXPECT_EQ(d.threshold_c, -3.5);
        EXPECT_EQ(d.line_length_px, 40.0);
        EXPECT_EQ(d.smoothing_epsilon, 2.5);
        EXPECT_EQ(d.smoothing_iterations, 5);
        EXPECT_EQ(d.white_threshold, 240);
        EXPECT_TRUE(d.enable_white_dilation);
        EXPECT_EQ(d.min_contrast, 22.0);
        EXPECT_EQ(d.color, PipelineConfig().detail_trace.color) << "no mode writes the trace colour";
    }
}

TEST(ModeConfigTest, LinesDrawsSimpleLinesWithTheBrushWidth)
{
    rv::imagetool::LinesModeConfig lines;
    lines.brushWidthMM = 6.5;
    lines.angleDegrees = 30.0;
    lines.spacingFactor = 1.5;
    lines.minStrokeLengthMM = 2.0;
    lines.maxStrokeLengthMM = 90.0;
    lines.ditheringEnabled = true;
    lines.ditheringAlgorithm = QStringLiteral("atkinson");

    PipelineConfig cfg;
    // Both fields are set beforehand to tell writing from leaving alone: applyTo() must switch the
    // fill off, and must keep the odd radius of 0.77.
    cfg.enable_fill_generation = true;
    cfg.smoothing.base_radius = 0.77;
    // Has to exist before applyTo() runs, as the messages checked below are logged during that
    // call.
    rv::test::MessageCapture capture;
    // The general stroke width of 2.0 and the colour count of 12 are given so that the checks
    // below can show that neither is used by this mode.
    lines.applyTo(cfg, 80, 12, false, 2.0);
    EXPECT_TRUE(cfg.enable_form_generation);
    EXPECT_FALSE(cfg.enable_fill_generation);
    EXPECT_EQ(cfg.form_algorithm, tracewright::FormGenerationAlgorithm::SIMPLE_LINES);
    EXPECT_EQ(cfg.stroke_width_mm, 6.5) << "the brush width, whatever the general stroke width";
    EXPECT_EQ(cfg.opacity, 0.8f);
    EXPECT_EQ(cfg.lines.stroke_width_mm, 6.5);
    EXPECT_EQ(cfg.lines.angle_degrees, 30.0);
    EXPECT_EQ(cfg.lines.spacing_factor, 1.5);
    EXPECT_EQ(cfg.lines.min_stroke_length_mm, 2.0);
    EXPECT_EQ(cfg.lines.max_stroke_length_mm, 90.0);
    // The pipeline flag is the reverse of the argument: not including white means skipping it.
    EXPECT_TRUE(cfg.lines.skip_white);
    EXPECT_TRUE(cfg.lines.dithering_enabled);
    EXPECT_EQ(cfg.lines.dithering_algorithm, "atkinson");
    EXPECT_FALSE(cfg.enable_path_smoothing);
    EXPECT_EQ(cfg.smoothing.base_radius, 0.77) << "Lines leaves the corner smoothing alone";
    EXPECT_EQ(cfg.num_colors, PipelineConfig().num_colors) << "the colour count doesn't reach this mode";
    // The full list is compared, so the wording, order and number of the logged lines are all
    // fixed, including numbers printed without trailing zeros, such as 30.
    EXPECT_EQ(capture.messages(),
        QStringList({"=== Lines Mode Config (IModeConfig) ===", "  stroke_width_mm: 6.5",
            "  angle_degrees: 30", "  spacing_factor: 1.5", "  skip_white: true", "  dithering_enabled: true",
            "  detail_trace_enabled: false"}));

    // Run on the configuration that was already filled, to show that a second call overwrites the
    // white flag and the opacity of the first.
    lines.applyTo(cfg, 100, 12, true, 2.0);
    EXPECT_FALSE(cfg.lines.skip_white);
    EXPECT_EQ(cfg.opacity, 1.0f);
}

TEST(ModeConfigTest, PaintShapesWritesThePaintByNumbersFill)
{
    rv::imagetool::PaintShapesConfig shapes;
    PipelineConfig cfg;
    // Values the mode would not write itself. While form generation is off they must survive the
    // call, and once it is on they must be replaced.
    cfg.form_algorithm = tracewright::FormGenerationAlgorithm::TRACE;
    cfg.coherent_line_config.stroke_width_mm = 0.4;
    rv::test::MessageCapture capture;
    shapes.applyTo(cfg, 35, 12, true, 3.0);
    EXPECT_FALSE(cfg.enable_form_generation);
    EXPECT_EQ(cfg.form_algorithm, tracewright::FormGenerationAlgorithm::TRACE) << "left as it was";
    EXPECT_EQ(cfg.coherent_line_config.stroke_width_mm, 0.4);
    EXPECT_TRUE(cfg.enable_fill_generation);
    EXPECT_EQ(cfg.fill_algorithm, tracewright::FillGenerationAlgorithm::PAINT_BY_NUMBERS);
    EXPECT_EQ(cfg.stroke_width_mm, 3.0);
    EXPECT_EQ(cfg.opacity, 0.35f);
    EXPECT_TRUE(cfg.enable_color_quantization);
    EXPECT_TRUE(cfg.use_mmcq);
    EXPECT_EQ(cfg.num_colors, 12);
    EXPECT_EQ(cfg.paint_by_numbers.palette_size, 12);
    // Twice the stroke width: 3.0 gives 6.0 here, and 4.0 gives 8.0 in the second call below.
    EXPECT_EQ(cfg.paint_by_numbers.narrow_region_mm, 6.0);
    EXPECT_TRUE(cfg.paint_by_numbers.compute_distance_fields);
    EXPECT_TRUE(cfg.paint_by_numbers.extract_contours);
    EXPECT_FALSE(cfg.paint_by_numbers.skip_white);
    EXPECT_TRUE(cfg.paint_by_numbers.use_virtual_palette);
    EXPECT_EQ(cfg.paint_by_numbers.hue_bias_weight, 2.0f);
    EXPECT_EQ(cfg.paint_by_numbers.single_stroke_threshold, 10.0f);
    EXPECT_EQ(cfg.paint_by_numbers.smoothing, 1.5);
    EXPECT_TRUE(cfg.enable_path_smoothing);
    EXPECT_EQ(cfg.smoothing.base_radius, 3.0);
    EXPECT_EQ(cfg.smoothing.width_factor, 0.0);
    EXPECT_EQ(cfg.smoothing.max_radius_ratio, 1.0);
    EXPECT_TRUE(capture.messages().contains(QStringLiteral("  palette_size: 12")));
    // value(0) gives an empty string if nothing was logged, so the check then fails instead of
    // reading past the end of the list.
    EXPECT_EQ(capture.messages().value(0), QStringLiteral("=== Paint Shapes Config (IModeConfig) ==="));

    // Turning this on makes the mode write the form fields too: the algorithm changes from TRACE
    // to COHERENT_LINES and the line width from 0.4 to 0.25. The fill settings are written as
    // before, with the new stroke width.
    shapes.enableFormGeneration = true;
    shapes.applyTo(cfg, 35, 12, false, 4.0);
    EXPECT_TRUE(cfg.enable_form_generation);
    EXPECT_EQ(cfg.form_algorithm, tracewright::FormGenerationAlgorithm::COHERENT_LINES);
    EXPECT_EQ(cfg.coherent_line_config.stroke_width_mm, 0.25);
    EXPECT_EQ(cfg.smoothing.base_radius, 2.0);
    EXPECT_EQ(cfg.paint_by_numbers.narrow_region_mm, 8.0);
    EXPECT_TRUE(cfg.paint_by_numbers.skip_white);
}

// The spacing is the stroke width times one minus the overlap, within limits. With a width of 4,
// an overlap of 0.5 gives 2.0. An overlap of 0.95 would give 0.2 but stops at 0.4, a tenth of the
// width, and -2 would give 12 but stops at 8, twice the width.
TEST(ModeConfigTest, PaintShadesSpacesItsInfillByTheOverlap)
{
    struct Case
    {
        double overlap;
        double spacing;
        // The overlap as the log prints it, which is the value that was set, not the limited one:
        // -2 is logged as -2 although its spacing is that of -1.
        const char *dumped;
    };
    for (const Case &c : {Case {0.0, 4.0, "0"}, Case {0.5, 2.0, "0.5"}, Case {0.95, 0.4, "0.95"},
             Case {-2.0, 8.0, "-2"}, Case {-1.0, 8.0, "-1"}}) {
        SCOPED_TRACE(c.overlap);
        rv::imagetool::PaintShadesConfig shades;
        shades.overlapPercent = c.overlap;
        rv::test::MessageCapture capture;
        const PipelineConfig cfg = applied(shades, 80, 8, false, 4.0);
        // The spacing is a computed product, and factors such as 0.95 have no exact binary form,
        // so a tiny tolerance is needed.
        EXPECT_NEAR(cfg.paint_shades.infill_spacing_mm, c.spacing, 1e-12);
        // The text after the number is part of the search, so that "0" can't match the line of
        // "0.5". Exactly one line must match.
        EXPECT_TRUE(capture.messages()
                        .filter(QStringLiteral("  overlap_percent: ") + c.dumped + " -> infill_spacing_mm:")
                        .size()
            == 1)
            << capture.messages().join('\n').toStdString();
    }

    rv::imagetool::PaintShadesConfig shades;
    shades.softEdgeBlurRadius = 2.5;
    shades.enableWaterWash = false;
    PipelineConfig cfg = applied(shades, 35, 6, false, 5.0);
    EXPECT_EQ(cfg.fill_algorithm, tracewright::FillGenerationAlgorithm::PAINT_SHADES);
    EXPECT_FALSE(cfg.enable_form_generation);
    EXPECT_TRUE(cfg.enable_fill_generation);
    EXPECT_EQ(cfg.stroke_width_mm, 5.0);
    EXPECT_EQ(cfg.opacity, 0.35f);
    EXPECT_EQ(cfg.paint_shades.layer_opacity, 0.35f);
    EXPECT_EQ(cfg.paint_shades.brush_width_mm, 5.0);
    EXPECT_EQ(cfg.paint_shades.palette_size, 6);
    EXPECT_EQ(cfg.paint_shades.soft_edge_blur_radius_mm, 2.5f);
    EXPECT_FALSE(cfg.paint_shades.enable_water_washes);
    EXPECT_TRUE(cfg.paint_shades.enable_anti_banding);
    EXPECT_TRUE(cfg.paint_shades.enable_soft_edges);
    EXPECT_EQ(cfg.smoothing.base_radius, 2.5);
    EXPECT_EQ(cfg.smoothing.max_radius_ratio, 1.0);
    // Whole groups are compared with their defaults, which shows that this mode writes nothing
    // into the settings of the other modes.
    EXPECT_TRUE(cfg.paint_by_numbers == PipelineConfig().paint_by_numbers);
    EXPECT_TRUE(cfg.lines == PipelineConfig().lines);
    EXPECT_TRUE(applied(shades, 35, 6, true, 5.0) == cfg) << "include white has no effect here";

    // This one switch governs two pipeline flags: with anti-banding off, the soft edges go off
    // too.
    shades.enableAntiBanding = false;
    cfg = applied(shades);
    EXPECT_FALSE(cfg.paint_shades.enable_anti_banding);
    EXPECT_FALSE(cfg.paint_shades.enable_soft_edges);
}

TEST(ModeConfigTest, PaintShadesV2EnablesItsFillAndTheBrushList)
{
    rv::imagetool::PaintShadesV2Config v2;
    v2.fidelityWeight = 2.5f;
    v2.baseSeedDensity = 4000;
    {
        PipelineConfig cfg;
        // A leftover size from an earlier run. With an empty list to begin with, the check below
        // couldn't tell clearing the list from not touching it.
        cfg.paint_shades_v2.multi_brush_sizes = {9.0};
        rv::test::MessageCapture capture;
        v2.applyTo(cfg, 60, 8, false, 4.0);
        EXPECT_EQ(cfg.fill_algorithm, tracewright::FillGenerationAlgorithm::PAINT_SHADES_V2);
        EXPECT_FALSE(cfg.enable_form_generation);
        EXPECT_TRUE(cfg.enable_fill_generation);
        EXPECT_EQ(cfg.stroke_width_mm, 4.0);
        EXPECT_EQ(cfg.opacity, 0.6f);
        EXPECT_TRUE(cfg.paint_shades_v2.enable);
        // Comes from the opacity argument, 60 percent, just like the general opacity above.
        EXPECT_EQ(cfg.paint_shades_v2.paint_opacity, 0.6f);
        EXPECT_EQ(cfg.paint_shades_v2.fidelity_weight, 2.5f);
        EXPECT_EQ(cfg.paint_shades_v2.base_seed_density, 4000);
        EXPECT_EQ(cfg.paint_shades_v2.min_density_threshold, 0.1f);
        EXPECT_TRUE(cfg.paint_shades_v2.multi_brush_sizes.empty()) << "no multi-brush: the list is emptied";
        EXPECT_EQ(cfg.smoothing.base_radius, 2.0);
        EXPECT_FALSE(capture.contains(QStringLiteral("Multi-brush enabled")));
        EXPECT_EQ(
            capture.messages().value(0), QStringLiteral("=== Paint Shades V2 Config (IModeConfig) ==="));
    }
    // Both arguments differ between the two calls, so equal results rule out an effect of either
    // one.
    EXPECT_TRUE(applied(v2, 60, 3, true, 4.0) == applied(v2, 60, 12, false, 4.0))
        << "colour count and include white change nothing here";

    // The list alone isn't enough; the sizes are passed on only once useMultiBrush is set as well.
    v2.multiBrushSizes = "10,5,2";
    EXPECT_TRUE(applied(v2).paint_shades_v2.multi_brush_sizes.empty()) << "multi-brush is off";
    v2.useMultiBrush = true;
    {
        rv::test::MessageCapture capture;
        const PipelineConfig cfg = applied(v2);
        EXPECT_EQ(cfg.paint_shades_v2.multi_brush_sizes, (std::vector<double> {10.0, 5.0, 2.0}));
        // With sizes to report, this line is logged before the mode's heading, which is the first
        // message otherwise.
        EXPECT_EQ(capture.messages().value(0), QStringLiteral("  Multi-brush enabled: 3 brush size(s)"));
    }
    // The switch is still on here. An empty text and one without a number both give an empty list,
    // not an error.
    v2.multiBrushSizes.clear();
    EXPECT_TRUE(applied(v2).paint_shades_v2.multi_brush_sizes.empty());
    v2.multiBrushSizes = "abc";
    EXPECT_TRUE(applied(v2).paint_shades_v2.multi_brush_sizes.empty());
}

// Adds nothing to CommaLocale; it only gives the tests that need this locale a suite name of their
// own.
class BrushSizesTest : public CommaLocale
{
};

// Under a decimal-comma locale, so that a locale-dependent reader would show.
TEST_F(BrushSizesTest, ParsesTheBrushListLargestFirst)
{
    struct Case
    {
        const char *text;
        std::vector<double> sizes;
    };
    // Entries without a leading number are skipped, and the rest are held between 0.1 and 100:
    // "0,500" gives 0.1 and 100, sorted to 100 first. NaN and numbers too large for a double are
    // dropped, not limited. At most ten sizes are kept, and the cut comes before the sorting: of 1
    // to 12 the last two entries go, although they are the largest. Equal sizes stay.
    const std::vector<Case> cases {
        {"", {}},
        {"10,5,2", {10, 5, 2}},
        {" 2 , 10 , 5 ", {10, 5, 2}},
        {"\t2.5\t,1", {2.5, 1}},
        {"3,abc,,7", {7, 3}},
        {"0,500", {100, 0.1}},
        {"5,5", {5, 5}},
        {"5mm", {5}},
        {"+4,-3", {4, 0.1}},
        {"1,2,3,4,5,6,7,8,9,10,11,12", {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"nan,4,NAN,2", {4, 2}},
        {"1e999,3", {3}},
        {",,,", {}},
    };
    for (const Case &c : cases) {
        rv::imagetool::PaintShadesV2Config v2;
        v2.multiBrushSizes = c.text;
        // The sizes are compared exactly, in order, so the sorting is checked along with the
        // values.
        EXPECT_EQ(v2.parseBrushSizes(), c.sizes) << '"' << c.text << '"';
    }
}

TEST(ModeConfigTest, ApplyCommonSetsTheHueBiasedColourMatchInEveryMode)
{
    for (const ModeKind &kind : kModes) {
        SCOPED_TRACE(kind.id);
        PipelineConfig cfg;
        // The four factors all differ, so a mix-up in their order would show. They are given as
        // doubles and stored as floats, which is why the expectations carry an f.
        kind.make()->applyCommon(cfg, 2.5, 0.6, 0.4, 1.8);
        const tracewright::PaletteBiasConfig &bias = cfg.palette_bias;
        EXPECT_TRUE(bias.use_hue_biased_distance);
        EXPECT_EQ(bias.hue_bias_weight, 2.5f);
        EXPECT_EQ(bias.preferred_bias_factor, 0.6f);
        EXPECT_EQ(bias.red_slot6_factor, 0.4f);
        EXPECT_EQ(bias.red_slot0_factor, 1.8f);
        // Off, so the last three factors stay inert.
        EXPECT_FALSE(bias.enable_hue_rules);
        // applyCommon() must leave the list of preferred entries at its default, as it takes no
        // argument for it.
        EXPECT_EQ(bias.preferred_indices, tracewright::PaletteBiasConfig().preferred_indices);
    }
}
