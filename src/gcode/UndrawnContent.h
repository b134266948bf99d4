#pragma once

// What a program leaves out of the drawing, and files beside it that are no
// part of it, said in the same words on the status line, in the setup
// sheet's warnings, in the summary file and by the developer command. A
// further kind is one line of RV_UNDRAWN_KINDS (and, when it is a fault of the
// program, a bit of GenerationResultFlag); a run notes it with
// GCodeGenerator::noteUndrawn after reset(), or the document carries it for
// undrawnInDocument().

#include "gcodecore/svg/SvgImage.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rv::gcode {

// Problems of the last run, as bits of GCodeGenerator::resultFlags.
enum GenerationResultFlag : std::uint16_t {
    MacroOutOfBounds = 1,
    LittleDrawingContent = 2,
    TravelLimitExceeded = 4,
    // Strokes reach past the drawable area and the clip cut them (clippedLength says how much).
    DrawingClipped = 8,
    // Style rules the parser doesn't read were left out.
    StyleRulesSkipped = 16,
    // Uses of missing, self-referring or too deeply nested elements drew nothing.
    ReferencesUnresolved = 32,
    // The text has letters its font lacks; the font's missing glyph stands in.
    GlyphsMissing = 64,
    // The text render left text out that it can't lay out (on a path, say).
    TextSkipped = 128,
    // Shapes whose colour, layer or group the key list does not hold (past its
    // limit, under "Other") have no tool.
    KeysUnlisted = 256,
    // Clip paths, masks, markers or foreign objects the drawing holds are not followed.
    EffectsUnfollowed = 512,
    // Tool files an earlier save of the program left in its folder look like parts of this one.
    EarlierToolFilesKept = 1024,
    // The program's tool files replaced tool files of another program in its folder.
    OtherToolFilesReplaced = 2048,
};

// Kind, the result flag it raises (0: told, yet the program draws what the
// drawing shows), and its text, where %1 stands for the note's detail.
#define RV_UNDRAWN_KINDS(X)                                                                                  \
    X(MarginCut, DrawingClipped, "Parts of the drawing lie in the margins and will not be drawn (%1 mm)")    \
    X(SkippedStyleRules, StyleRulesSkipped,                                                                  \
        "Style rules that can't be read were skipped; what they style is drawn without them: %1")            \
    X(UnresolvedReferences, ReferencesUnresolved, "References that can't be resolved draw nothing: %1")      \
    X(OutsidePage, 0,                                                                                        \
        "Parts of the drawing lie outside its page, where no viewer shows them, and are not drawn (%1 mm)")  \
    X(MissingGlyphs, GlyphsMissing, "%1")                                                                    \
    X(SkippedText, TextSkipped, "%1")                                                                        \
    X(UnlistedKeys, KeysUnlisted, "Groupings past the list's limit, under Other, are not drawn: %1")         \
    X(UnfollowedEffects, EffectsUnfollowed, "The drawing uses SVG features the plotter doesn't follow: %1")  \
    X(EarlierToolFiles, EarlierToolFilesKept,                                                                \
        "Tool files from an earlier save are still in the program's folder and are not part of this "        \
        "program: %1")                                                                                       \
    X(ReplacedToolFiles, OtherToolFilesReplaced, "This save replaced tool files of other programs: %1")

enum class UndrawnKind : int {
#define RV_UNDRAWN_ENUM(kind, flag, text) kind,
    RV_UNDRAWN_KINDS(RV_UNDRAWN_ENUM)
#undef RV_UNDRAWN_ENUM
};

struct UndrawnKindInfo
{
    UndrawnKind kind;
    std::uint16_t flag;
    // Untranslated; the interface translates it in the "svgConverter" context.
    const char *text;
};

// Less than this cut away is the width of a clip's own rounding, not a part of the drawing.
inline constexpr double kLeastCutLength = 0.05;  // millimetres

inline constexpr UndrawnKindInfo kUndrawnKinds[] = {
#define RV_UNDRAWN_INFO(kind, flag, text) {UndrawnKind::kind, flag, text},
    RV_UNDRAWN_KINDS(RV_UNDRAWN_INFO)
#undef RV_UNDRAWN_INFO
};

inline constexpr const UndrawnKindInfo &undrawnKindInfo(UndrawnKind kind)
{
    return kUndrawnKinds[static_cast<int>(kind)];
}

struct UndrawnNote
{
    UndrawnKind kind;
    // What the text names: a length, the skipped rules, the references (UTF-8).
    std::string detail;

    bool operator==(const UndrawnNote &) const = default;
};

// What the document itself holds that no program of it draws as a viewer
// shows it: the style rules its parse skipped, the references it could not
// resolve, what lies outside its page and the effects it does not follow.
std::vector<UndrawnNote> undrawnInDocument(const rvsvgcore::NSVGimage &image);

// A length as a note's detail: millimetres to one decimal.
std::string tenthsOfMillimetre(double length);

// Names as a note's detail, joined by ", "; `fallback` when there are none.
std::string namesDetail(const std::vector<std::string> &names, std::string_view fallback = {});

// The detail of the MissingGlyphs note: the text render's words for each
// font ("5 characters are not in HersheySans1: ë Ğ ü ş Ł"), joined by "; ".
std::string missingGlyphsDetail(const std::vector<std::string> &perFont);

// The detail of the SkippedText note: the text render's own sentences, one per
// kind of text it left out, joined by a blank.
std::string skippedTextDetail(const std::vector<std::string> &sentences);

// The note's text with its detail, untranslated.
std::string undrawnText(const UndrawnNote &note);

}  // namespace rv::gcode
