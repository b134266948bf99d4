/*
 * Checks the conversion from settings and picture to SVG, first through its free functions and
 * then through whole runs of PictorineBackend. The function tests call conversionSettingsFor(),
 * parseSubstituteColor() and substituteWhite() directly. The PictorineRun tests load a small
 * picture, start processImage() and compare the signals, statuses and stages gathered by a RunLog,
 * which has to be attached before the start or it misses the first ones. Work happens on a thread
 * pool, so tests that depend on timing hold it at a known point with PoolBlocker or PipelineGate
 * before they cancel or start again.
 */
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

#include "PictorineRunHelpers.h"
#include "imagetool/PictorineBackend.h"
#include "imagetool/PictorineConversion.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"

namespace {

using rv::imagetool::PictorineBackend;
using rv::imagetool::PictorineSettings;
using rv::test::RunLog;
using tracewright::Color;

bool sameColor(const Color &a, const Color &b)
{
    // Alpha counts as well, so a half-transparent white differs from an opaque one.
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST(PictorineConversionSettings, CarriesTheRunsSettingsAndKeepsThePipelineTraceOff)
{
    PictorineSettings settings;
    settings.renderMode = "paint-shades-v2";
    settings.colorMatchHueBias = 1.25;
    settings.paintShadesV2MultiBrushSizes = "10,5,2";
    settings.detailTraceEnabled = true;
    settings.detailTraceBlockSize = 15;
    const rv::imagetool::ConversionSettings c = rv::imagetool::pictorine::conversionSettingsFor(settings);
    EXPECT_EQ(c.renderMode, "paint-shades-v2");
    // Not set above: this and the paper width are the settings' own defaults, carried over.
    EXPECT_EQ(c.colorCount, 9);
    EXPECT_EQ(c.paperWidthMM, 228.6);
    EXPECT_EQ(c.colorMatchHueBias, 1.25f);
    EXPECT_EQ(c.paintShadesV2MultiBrushSizes, "10,5,2");
    EXPECT_EQ(c.lineJoin, "round");  // the property's default, not the record's
    EXPECT_EQ(c.linesSpacingFactor, 1.0);
    EXPECT_EQ(c.detailTraceBlockSize, 15);
    // The switch stays off although the settings turn it on, while the block size next to it is
    // passed. A run still draws its detail layer, as LinesRunDrawsPathsWithTheDetailLayer shows,
    // so this flag alone doesn't tell whether there is one.
    EXPECT_FALSE(c.detailTraceEnabled);
    // Never filled: the record's own defaults stay.
    EXPECT_EQ(c.smoothing, 1.5);
    EXPECT_EQ(c.maxStrokes, 2);
}

// A value of each type unlike any the table starts from.
double otherThan(double value)
{
    return value + 0.25;
}
int otherThan(int value)
{
    return value + 3;
}
bool otherThan(bool value)
{
    // Needs its own overload. A bool would otherwise be promoted to int, and true + 3 converts
    // back to true, leaving the setting unchanged and the test blind to it.
    return !value;
}
QString otherThan(const QString &value)
{
    return value + QStringLiteral("-x");
}
QStringList otherThan(QStringList value)
{
    // The parameter is a copy, so appending doesn't touch the list it came from.
    value.append(QStringLiteral("#123456"));
    return value;
}

TEST(PictorineConversionSettings, TheRecordStartsAtTheTablesDefaultsAndTakesEveryPassedRow)
{
    const PictorineSettings defaults;
    const rv::imagetool::ConversionSettings fresh;
    PictorineSettings settings;
// Expanded once for each row of the settings table; the type of the field picks the overload of
// otherThan(). A row of a new type needs an overload there too.
#define RV_TEST_CHANGE(Type, name, ...) settings.name = otherThan(settings.name);
    RV_PICTORINE_SETTINGS(RV_TEST_CHANGE)
#undef RV_TEST_CHANGE
    const rv::imagetool::ConversionSettings c = rv::imagetool::pictorine::conversionSettingsFor(settings);
// Pastes the row's last column onto the macro name, so a row marked Passed expands
// RV_TEST_RECORD_Passed(name). A row with a mark that has no macro below doesn't compile.
#define RV_TEST_RECORD(Type, name, Name, def, rule, effect, record) RV_TEST_RECORD_##record(name)
// Two checks: an untouched record equals the table's default, and a converted one holds the
// changed value. Since the two values differ, a row that conversionSettingsFor() forgets fails the
// second.
#define RV_TEST_RECORD_Passed(name)                                                                          \
    EXPECT_EQ(fresh.name, defaults.name) << #name;                                                           \
    EXPECT_EQ(c.name, settings.name) << #name;
// Only the starting value is compared, because the converted one need not equal the setting of the
// same name.
#define RV_TEST_RECORD_Derived(name) EXPECT_EQ(fresh.name, defaults.name) << #name;
// Expands to nothing, so such rows are left unchecked.
#define RV_TEST_RECORD_Held(name)
    RV_PICTORINE_SETTINGS(RV_TEST_RECORD)
#undef RV_TEST_RECORD
#undef RV_TEST_RECORD_Passed
#undef RV_TEST_RECORD_Derived
#undef RV_TEST_RECORD_Held
    EXPECT_FALSE(c.detailTraceEnabled);
    // The layout margin: the paper's, or the machine's where that is larger.
    EXPECT_EQ(c.paperMarginMM, settings.paperMarginMM);
    // Larger than the paper's margin as changed above, so now the machine's value has to win.
    settings.machineMarginMM = 20.0;
    EXPECT_EQ(rv::imagetool::pictorine::conversionSettingsFor(settings).paperMarginMM, 20.0);
}

TEST(PictorineWhiteSubstitution, ReadsOnlyAFullHashColour)
{
    struct Case
    {
        const char *text;
        bool readable;
    };
    // Accepted is a hash with six or eight hex digits, in either case. E3, F2 and FD are 227, 242
    // and 253, read from the front even with eight digits. The sign and the blank are there
    // because common number parsers accept them before the digits, so a length check and a parse
    // alone would let "#+3F2FD" through.
    const Case cases[] = {{"#E3F2FD", true}, {"#e3f2fdff", true}, {"E3F2FD", false}, {"#E3F", false},
        {"#E3F2FG", false}, {"#+3F2FD", false}, {"# 3F2FD", false}, {"", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto color = rv::imagetool::pictorine::parseSubstituteColor(QString::fromLatin1(c.text));
        // Fatal on a mismatch, so the optional is never dereferenced while empty.
        ASSERT_EQ(color.has_value(), c.readable);
        if (c.readable) {
            EXPECT_TRUE(sameColor(*color, Color {227, 242, 253, 255}));
        }
    }
}

TEST(PictorineWhiteSubstitution, ReplacesNearWhitePixelsAndPaletteEntries)
{
    // The three colours mark the threshold. 240 in every channel still counts as white, but a
    // single channel at 239 doesn't, however bright the others are. The alpha of 128 plays no part
    // in the match and is replaced by the substitute's 255.
    const Color white {255, 255, 255, 128};
    const Color edge {240, 240, 240, 255};
    const Color almost {240, 250, 239, 255};
    const Color substitute {227, 242, 253, 255};

    // The substitute colour isn't set, so the result also pins its default, #E3F2FD.
    PictorineSettings settings;
    settings.includeWhite = true;
    tracewright::Image image {3, 1, {white, edge, almost}};
    std::vector<Color> palette {almost, white, Color {0, 0, 0, 255}};
    ASSERT_TRUE(rv::imagetool::pictorine::substituteWhite(image, palette, settings));
    EXPECT_TRUE(sameColor(image.pixels[0], substitute));
    EXPECT_TRUE(sameColor(image.pixels[1], substitute));
    EXPECT_TRUE(sameColor(image.pixels[2], almost));
    EXPECT_TRUE(sameColor(palette[0], almost));
    EXPECT_TRUE(sameColor(palette[1], substitute));

    // Off, empty or unreadable: nothing changes, without a message.
    for (const auto &[include, text] :
        {std::pair {false, "#E3F2FD"}, {true, ""}, {true, "E3F2FD"}, {true, "#E3F"}}) {
        SCOPED_TRACE(text);
        // The first row has a readable colour but the switch off; the others have the switch on
        // and an unusable text. Either condition alone is enough to leave the image and the
        // palette as they are.
        settings.includeWhite = include;
        settings.whiteSubstituteColor = QString::fromLatin1(text);
        tracewright::Image untouched {1, 1, {white}};
        std::vector<Color> entries {white};
        // Created anew in each round, so a message can't be put down to the wrong case.
        rv::test::MessageCapture capture;
        EXPECT_FALSE(rv::imagetool::pictorine::substituteWhite(untouched, entries, settings));
        EXPECT_TRUE(sameColor(untouched.pixels[0], white));
        EXPECT_TRUE(sameColor(entries[0], white));
        EXPECT_FALSE(capture.contains("White substitute color"));
    }
}

class PictorineRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running without a picture.
        ASSERT_TRUE(dir.isValid());
        backend = std::make_unique<PictorineBackend>();
        backend->loadImage(rv::test::writePicture(dir, rv::test::blockPicture(160, 120)));
        ASSERT_TRUE(backend->imageLoaded());
    }

    // Runs one conversion to its end; the log holds what it sent.
    std::unique_ptr<RunLog> run()
    {
        // Attached before the start, because processImage() reports isProcessingChanged(true)
        // first.
        auto log = std::make_unique<RunLog>(backend.get());
        backend->processImage();
        // Not an ASSERT: GoogleTest's fatal assertions work only in functions that return void.
        EXPECT_TRUE(rv::test::waitForRunEnd(*log));
        return log;
    }

    // Members are destroyed in reverse order: the backend goes first and waits for its workers
    // while the directory and the capture still exist. Keep this order.
    rv::test::MessageCapture capture;
    QTemporaryDir dir;
    std::unique_ptr<PictorineBackend> backend;
};

// Whether `items` holds `wanted` in this order, with anything in between.
bool inOrder(const QStringList &items, const QStringList &wanted)
{
    // Index of the next entry still wanted. With items A, B, C and wanted A, C it goes 1, 1, 2 and
    // the answer is true; with wanted C, A it stops at 1. An empty `wanted` is always in order.
    qsizetype at = 0;
    for (const QString &item : items)
        if (at < wanted.size() && item == wanted[at])
            ++at;
    return at == wanted.size();
}

TEST_F(PictorineRun, PixelsRunReportsEveryStep)
{
    backend->setRenderMode("pixels");
    const auto log = run();

    // Compared whole, so an extra or repeated signal fails. The drawing is announced before the
    // run is reported as over, so whoever reacts to the end finds the new one.
    EXPECT_EQ(log->events,
        QStringList({"isProcessingChanged(true)", "processingStarted", "svgOutputChanged",
            "isProcessingChanged(false)", "processingCompleted"}));
    EXPECT_TRUE(inOrder(log->statuses,
        {"Processing image...", "Resizing image...", "Converting image format...",
            "Generating color palette...", "Applying image adjustments...", "Quantizing colors...",
            "Generating SVG...", "Running base pipeline (for caching)...", "Pixel Fill complete!"}))
        << log->statuses.join(" | ").toStdString();
    EXPECT_TRUE(inOrder(log->stages,
        {"Starting...", "Resizing image...", "Converting format...", "Generating palette...",
            "Applying adjustments...", "Quantizing colors...", "Generating SVG...", "Running SVG pipeline...",
            "Complete"}));
    EXPECT_EQ(backend->statusMessage(), "Pixel Fill complete!");
    EXPECT_EQ(backend->processingStage(), "Complete");
    EXPECT_EQ(backend->processingProgress(), 1.0);
    EXPECT_FALSE(backend->isProcessing());

    // The pipeline's span is 0.5 to 0.85; within one stage nothing closer than 0.01 gets through.
    ASSERT_EQ(log->progress.size(), log->stages.size());
    for (qsizetype i = 1; i < log->progress.size(); ++i) {
        // Progress and stage at one index belong together. A change of stage is let through
        // however small its step.
        if (log->stages[i] == log->stages[i - 1]) {
            EXPECT_GT(std::abs(log->progress[i] - log->progress[i - 1]), 0.01);
        }
        // Seven stages come before the pipeline's, so with one entry each they fill indexes 0 to
        // 6, and index 7 is the pipeline's first. "Complete" is left out because it stands at 1.0.
        if (i > 7 && log->stages[i] != "Complete") {
            EXPECT_GE(log->progress[i], 0.5);
            EXPECT_LE(log->progress[i], 0.85);
        }
    }
    EXPECT_TRUE(log->statuses.filter(QRegularExpression("^✅ Pipeline V2: ")).size() == 1);

    // The generic preset draws no paths here: an empty drawing, still a completed run.
    EXPECT_TRUE(backend->brushSvgs().isEmpty());
}

TEST_F(PictorineRun, LinesRunDrawsPathsWithTheDetailLayer)
{
    backend->setRenderMode("lines");
    backend->setDetailTraceEnabled(true);
    const auto log = run();
    EXPECT_EQ(log->events.last(), "processingCompleted");
    EXPECT_EQ(backend->statusMessage(), "Line Art complete!");
    EXPECT_EQ(backend->processingProgress(), 1.0);
    const QString svg = backend->svgOutput();
    EXPECT_TRUE(svg.contains("<path"));
    // Exactly one group: a second would mean that the layer was added twice.
    EXPECT_EQ(svg.count("<g id=\"detail_trace\""), 1);
    EXPECT_TRUE(inOrder(log->statuses, {"Generating detail trace layer...", "Line Art complete!"}));
    // With the layer on, the summary has another form that names the path count, so the pattern of
    // the pixels test wouldn't match it.
    EXPECT_EQ(
        log->statuses.filter(QRegularExpression(R"(^✅ Pipeline V2 \+ Detail Trace \(\d+ paths\): )")).size(),
        1);
    EXPECT_TRUE(log->stages.contains("Generating detail trace..."));
    EXPECT_TRUE(backend->brushSvgs().isEmpty());
    EXPECT_TRUE(backend->hasValidDetailTraceCache());

    QSignalSpy exported(backend.get(), &PictorineBackend::svgExported);
    const QString path = dir.filePath("lines.svg");
    backend->exportSVG(path);
    // Read straight after the call without an event loop, so exportSVG() has to send its signal
    // before it returns.
    ASSERT_EQ(exported.size(), 1);
    EXPECT_EQ(exported[0][0].toString(), path);
    EXPECT_EQ(backend->statusMessage(), "SVG exported successfully");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds the same text as the property, with nothing added on export.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), svg);
}

TEST_F(PictorineRun, NoImageFailsWithoutStarting)
{
    // A backend of its own, as the fixture's already has a picture. The refusal comes within the
    // call: no wait is needed and isProcessingChanged isn't sent.
    PictorineBackend empty;
    RunLog log(&empty);
    empty.processImage();
    EXPECT_EQ(log.events, QStringList({"processingFailed(No image loaded)"}));
    EXPECT_EQ(empty.statusMessage(), "Error: No image loaded");
    EXPECT_FALSE(empty.isProcessing());
}

// The run is claimed when it is started, not when the pool gets to it: a
// second start finds it running, and so does a cancel.
TEST_F(PictorineRun, OfTwoQuickStartsOneRuns)
{
    backend->setRenderMode("pixels");
    RunLog log(backend.get());
    {
        // Keeps the pool busy until the closing brace, so both calls come before the task can run.
        rv::test::PoolBlocker blocker;
        backend->processImage();
        EXPECT_TRUE(backend->isProcessing()) << "claimed before the pool runs the task";
        backend->processImage();
    }
    ASSERT_TRUE(rv::test::waitForRunEnd(log));
    // Leaves time for a wrongly queued second run to show itself; its signals would then break the
    // exact comparison.
    QTest::qWait(200);
    EXPECT_EQ(log.events,
        QStringList({"isProcessingChanged(true)", "processingStarted", "svgOutputChanged",
            "isProcessingChanged(false)", "processingCompleted"}));
    EXPECT_EQ(
        capture.messages().filter("processImage() called while already processing - ignoring").size(), 1);
}

TEST_F(PictorineRun, ACancelBeforeThePoolRunsTheTaskHolds)
{
    backend->setRenderMode("pixels");
    RunLog log(backend.get());
    {
        rv::test::PoolBlocker blocker;
        backend->processImage();
        // The task is claimed but hasn't begun. The cancel must survive until it does, and the run
        // still reports its start before it ends without a drawing.
        backend->cancelProcessing();
    }
    ASSERT_TRUE(rv::test::waitForRunEnd(log));
    EXPECT_EQ(log.events,
        QStringList({"isProcessingChanged(true)", "processingStarted", "isProcessingChanged(false)",
            "processingCancelled"}));
    EXPECT_FALSE(backend->isProcessing());
}

TEST_F(PictorineRun, CancelAfterResizingKeepsTheLastResult)
{
    // Gives the backend a finished drawing to lose.
    run();
    const QString earlier = backend->svgOutput();
    ASSERT_FALSE(earlier.isEmpty());

    // Asked for as soon as the run has started: honoured at the first check.
    backend->setDetailTraceEnabled(true);
    // A direct connection calls the slot inside the emit, on the emitting thread. The cancel is
    // thus in place before the run goes on; a queued one could arrive after the check.
    const QMetaObject::Connection cancelAtStart = QObject::connect(
        backend.get(), &PictorineBackend::processingStarted, backend.get(),
        [this] { backend->cancelProcessing(); }, Qt::DirectConnection);
    const auto log = run();
    // Otherwise the slot would cancel later runs of this backend too.
    QObject::disconnect(cancelAtStart);
    EXPECT_EQ(log->events,
        QStringList({"isProcessingChanged(true)", "processingStarted", "isProcessingChanged(false)",
            "processingCancelled"}));
    EXPECT_EQ(backend->statusMessage(), "Processing cancelled");
    // This is the step after resizing, so its absence shows where the run stopped.
    EXPECT_FALSE(log->statuses.contains("Converting image format..."));
    EXPECT_EQ(backend->svgOutput(), earlier);
    EXPECT_TRUE(backend->hasValidDetailTraceCache());
}

// A cancel while the pipeline runs is no error in any mode: the run ends
// cancelled and the earlier drawing stays.
TEST_F(PictorineRun, CancelInsideThePipelineKeepsTheLastResultInEveryMode)
{
    run();
    const QString earlier = backend->svgOutput();
    ASSERT_FALSE(earlier.isEmpty());

    for (const char *mode : {"lines", "paint-by-numbers-v5", "paint-shades", "paint-shades-v2"}) {
        SCOPED_TRACE(mode);
        backend->setRenderMode(QString::fromLatin1(mode));
        RunLog log(backend.get());
        // Holds the run inside the pipeline. The order matters: wait until it is held, cancel,
        // then open. Cancelling sooner would hit an earlier check, and opening sooner might let
        // the run finish.
        rv::test::PipelineGate gate;
        backend->processImage();
        ASSERT_TRUE(gate.waitUntilHeld());
        backend->cancelProcessing();
        gate.open();
        ASSERT_TRUE(rv::test::waitForRunEnd(log));
        EXPECT_EQ(log.events,
            QStringList({"isProcessingChanged(true)", "processingStarted", "isProcessingChanged(false)",
                "processingCancelled"}));
        EXPECT_EQ(backend->statusMessage(), "Processing cancelled");
        // Each mode is compared with the first drawing, so a partial result from one round would
        // also fail the next.
        EXPECT_EQ(backend->svgOutput(), earlier);
    }
}

TEST_F(PictorineRun, TooManyPaintsAtLowOpacityFailWithThePaletteLimit)
{
    // All 35 Phoenix paints at 10 % would stack into some three billion mixes.
    backend->setRenderMode("paint-shades-v2");
    backend->setPaletteMode("phoenix");
    backend->setColorCount(35);
    // At 10 % up to ten strokes stack. Choosing 1 to 10 strokes from 35 colours, repeats allowed
    // and order ignored, gives C(45, 10) - 1 = 3190187285 mixes. That exceeds a signed 32-bit
    // integer, so the exact figure in the message also shows that the count doesn't overflow.
    backend->setLineOpacity(10);
    const auto log = run();

    const QString expected
        = "Pipeline error: Pipeline exception: The virtual palette is too large: 35 colors "
          "stacked up to 10 strokes deep give 3190187285 mixes; the limit is 1000000. Use "
          "fewer colors or a higher opacity.";
    ASSERT_FALSE(log->events.isEmpty());
    EXPECT_EQ(log->events.last(), "processingFailed(" + expected + ")");
    EXPECT_EQ(backend->statusMessage(), expected);
    EXPECT_FALSE(backend->isProcessing());
}

TEST_F(PictorineRun, SettingsChangedDuringARunApplyToTheNext)
{
    backend->setRenderMode("pixels");
    RunLog log(backend.get());
    backend->processImage();
    // Nothing holds the worker here, so it may or may not have begun. The run must use the mode
    // that was set when processImage() was called, and the final status names that mode.
    backend->setRenderMode("lines");
    ASSERT_TRUE(rv::test::waitForRunEnd(log));
    EXPECT_EQ(backend->statusMessage(), "Pixel Fill complete!");
}

// Every task of the object has ended when the destructor returns.
TEST_F(PictorineRun, DestroyingMidRunWaitsForTheWorkers)
{
    for (int starts : {1, 2}) {
        SCOPED_TRACE(starts);
        // Marks where this round's messages begin, as the capture is shared by the whole test.
        const qsizetype before = capture.messages().size();
        auto *doomed = new PictorineBackend;
        doomed->setRenderMode("lines");
        // Larger than the fixture's picture, to make the run last longer.
        doomed->loadImage(rv::test::writePicture(dir, rv::test::blockPicture(400, 300), "large.png"));
        for (int i = 0; i < starts; ++i)
            doomed->processImage();
        delete doomed;
        const QStringList lines = capture.messages().mid(before);
        // Each start must leave one closing line: cancelled, complete, an error, or the refusal of
        // a start during a run. Two starts give one ending and one refusal, so 2. The lines are
        // taken right after the delete without waiting, so a worker that outlived the destructor
        // would leave the count short.
        const qsizetype ended = lines.filter("Processing cancelled").size() + lines.filter("complete!").size()
            + lines.filter("Pipeline error").size()
            + lines.filter("called while already processing - ignoring").size();
        EXPECT_EQ(ended, starts) << lines.join("\n").toStdString();
    }
}

}  // namespace
