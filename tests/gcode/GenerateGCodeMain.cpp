// Developer command: generate G-code for an SVG file as a window just started
// makes it, through the same generation entry with the same default settings.
// Exits 0 only for a program without result flags; 1 when the run failed or
// flagged its program, 2 for bad arguments, the reason on standard error.
#include "StandaloneGeneration.h"
#include "app/AppIdentity.h"
#include "rvtest/IsolatedUserFolders.h"
#include "settings/MachineID.h"
#include "text_engine/MissingGlyphs.h"
#include "text_engine/TextEngine.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <future>
#include <memory>
#include <utility>

namespace {

const char kUsage[] = "usage: gcode_generate [--machine N] [--split] [--hidden-lines] [--toolsets FOLDER] "
                      "[--font NAME] in.svg "
                      "out.gcode\n";

const char kHelp[] = "Generates the program for a drawing and checks it.\n"
                     "\n"
                     "  --machine N        the machine (1 to 12, default 1)\n"
                     "  --split            also one file per toolset\n"
                     "  --hidden-lines     hidden-line removal on\n"
                     "  --toolsets FOLDER  the toolsets of a folder instead of the machine's own\n"
                     "  --font NAME        the built-in font the drawing's text is set in\n"
                     "                     (default PlumoSpeculation)\n"
                     "Every other option is the one a window just started has.\n"
                     "\n"
                     "Prints \"run: R, result flags: F\". Exits 0 when a program was written and F is 0,\n"
                     "1 when none was written or F is not 0, 2 for bad arguments. F adds up:\n"
                     "   1  a macro leaves the machine's travel area\n"
                     "   2  the program draws little or nothing\n"
                     "   4  a move exceeds the machine's travel limits\n"
                     "   8  parts of the drawing lie in the margins and are not drawn\n"
                     "  16  style rules of the drawing were skipped\n"
                     "  32  references of the drawing could not be resolved\n"
                     "  64  letters of the drawing's text are not in its font\n"
                     "What lies outside the drawing's own page (its view box) is said, but is no flag:\n"
                     "no viewer shows it either.\n";

// The drawing with its text set in the built-in fonts, as the window sets it
// before parsing; empty when the file can't be read or the text can't be parsed.
std::string renderedDrawing(const QString &path, const std::string &font, std::vector<std::string> &missing)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A file is read straight into the text the render takes: a large drawing
    // is not worth copying on its way.
    std::string text;
    if (file.isSequential()) {
        text = file.readAll().toStdString();
    } else {
        text.resize(static_cast<std::size_t>(file.size()));
        if (file.read(text.data(), file.size()) != file.size())
            return {};
    }
    try {
        text_engine::TextEngine engine(std::string(TEXT_ENGINE_SVG_FONTS_DIR));
        text_engine::RenderResult rendered
            = engine.render(std::move(text), text_engine::makeRenderOptions(font, ""));
        for (const text_engine::MissingGlyphs &glyphs : rendered.missing_glyphs)
            missing.push_back(text_engine::describeMissingGlyphs(glyphs));
        return std::move(rendered.svg);
    } catch (const std::exception &) {
        return {};
    }
}

// Keeps the drawing until the process ends, when it goes back to the system
// whole: freed shape by shape, a large one would hold up the exit for nothing.
// Held from a static, so leak checkers count it as still in use.
void keepUntilExit(std::shared_ptr<rvsvgcore::NSVGimage> drawing)
{
    static auto *const kept = new std::shared_ptr<rvsvgcore::NSVGimage>;
    *kept = std::move(drawing);
}

// The number "run: R" prints, as the generator's run gives it.
int runCode(rv::gcode::GenerationResult result)
{
    switch (result) {
    case rv::gcode::GenerationResult::Done:
        return rv::gcode::GCodeGenerator::kDone;
    case rv::gcode::GenerationResult::Cancelled:
        return rv::gcode::GCodeGenerator::kCancelled;
    case rv::gcode::GenerationResult::NothingToDraw:
        return rv::gcode::GCodeGenerator::kNothingToDraw;
    default:
        return rv::gcode::GCodeGenerator::kNotRun;
    }
}

}  // namespace

int main(int argc, char **argv)
{
    // The library loads and may write user files: keep them away from the real ones.
    rv::test::IsolatedUserFolders::installForProcess();
    QCoreApplication app(argc, argv);
    // Standard error tells what went wrong with the program, not how the library loaded.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    // The header names the version the window names.
    QCoreApplication::setApplicationVersion(QLatin1String(rv::app::kBareVersion));
    QStringList args = QCoreApplication::arguments().mid(1);
    int machine = 1;
    bool split = false;
    bool hiddenLines = false;
    QString toolsets;
    std::string font = "PlumoSpeculation";
    while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
        const QString option = args.takeFirst();
        if (option == QStringLiteral("--split")) {
            split = true;
        } else if (option == QStringLiteral("--hidden-lines")) {
            hiddenLines = true;
        } else if (option == QStringLiteral("--machine") && !args.isEmpty()) {
            machine = args.takeFirst().toInt();
        } else if (option == QStringLiteral("--toolsets") && !args.isEmpty()) {
            toolsets = args.takeFirst();
        } else if (option == QStringLiteral("--font") && !args.isEmpty()) {
            font = args.takeFirst().toStdString();
        } else if (option == QStringLiteral("--help")) {
            std::fputs(kUsage, stdout);
            std::fputs(kHelp, stdout);
            return 0;
        } else {
            args.clear();
        }
    }
    if (args.size() != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (machine < rv::settings::Machine::kFirstMachineId || machine > rv::settings::Machine::kLastMachineId) {
        std::fprintf(stderr, "unknown machine %d (known: %d to %d)\n", machine,
            rv::settings::Machine::kFirstMachineId, rv::settings::Machine::kLastMachineId);
        return 2;
    }
    // The drawing is read and its text set while the machine's library loads:
    // neither needs the other.
    std::vector<std::string> missingGlyphs;
    std::future<std::string> rendered
        = std::async(std::launch::async, [&path = std::as_const(args[0]), &font, &missingGlyphs] {
              return renderedDrawing(path, font, missingGlyphs);
          });
    rv::test::StandaloneGeneration generation(machine, toolsets);
    if (!generation.library->getSelectedGrouping()) {
        std::fprintf(stderr, "machine %d has no built-in toolset: give one with --toolsets\n", machine);
        return 1;
    }
    std::string drawing = rendered.get();
    if (drawing.empty() || !generation.loadSvgText(std::move(drawing))) {
        std::fprintf(stderr, "cannot read or parse %s\n", qPrintable(args[0]));
        return 1;
    }
    generation.missingGlyphs = std::move(missingGlyphs);
    generation.settings.setSplitColorFiles(split);
    generation.settings.setHiddenLineRemoval(hiddenLines);
    const rv::gcode::GenerationOutcome outcome = generation.generate(args[1]);
    keepUntilExit(std::exchange(generation.document, nullptr));
    generation.generator.setDocument(nullptr);
    const rv::gcode::GCodeGenerator &generator = generation.generator;
    const std::uint16_t flags = generator.resultFlags;
    std::printf("run: %d, result flags: %d\n", runCode(outcome.result), flags);
    if (outcome.result != rv::gcode::GenerationResult::Done) {
        std::fprintf(stderr, "%s\n", qPrintable(outcome.message));
        return 1;
    }
    if (!generator.errorText.empty())
        std::fprintf(stderr, "%s\n", generator.errorText.c_str());
    // The program was written, but one the machine can't or shouldn't run is no success.
    if (flags & rv::gcode::TravelLimitExceeded)
        std::fputs("a move exceeds the machine's travel limits\n", stderr);
    if (flags & rv::gcode::MacroOutOfBounds)
        std::fputs("a macro leaves the machine's travel area\n", stderr);
    if (flags & rv::gcode::LittleDrawingContent)
        std::fputs("the program draws little or nothing\n", stderr);
    for (const rv::gcode::UndrawnNote &note : generator.undrawn)
        std::fprintf(stderr, "%s\n", rv::gcode::undrawnText(note).c_str());
    return flags == 0 ? 0 : 1;
}
