/*
 * Answers small questions about a block that is already parsed, keeping no state of its own; the
 * distance query also needs the modal state's positions from before the block.
 */
#include "gcode/checker/GCodeChecker.h"

#include "gcode/checker/rules/RuleSupport.h"

#include <cmath>

namespace rv::gcode {

bool GCodeChecker::blockHasCode(const GCodeBlock &block, CodeId code)
{
    return (block.codes & codeBit(code)) != 0;
}

std::optional<double> GCodeChecker::inPlaneChord(const GCodeBlock &block, const GCodeModalState &modal)
{
    const rules::PlaneLetters plane = rules::planeLetters(modal.plane);
    double squared = 0.0;
    for (const char axis : {plane.axis1, plane.axis2}) {
        const GCodeAxisPosition &before = modal.positionBefore[rules::axisIndex(axis)];
        const GCodeWord *word = rules::firstWord(block, axis);
        // One missing or invalid word, or an unknown start, leaves no distance at all: a move from
        // 0,0 to 3,4 gives 5, but naming one axis alone gives none.
        if (!before.known || !word || !word->valid)
            return std::nullopt;
        const double delta = rules::target(*word, modal) - before.value;
        squared += delta * delta;
    }
    return std::sqrt(squared);
}

bool GCodeChecker::noCodeConsumesAxes(const GCodeBlock &block)
{
    for (const GCodeWord &word : block.words) {
        if (word.letter != 'G' && word.letter != 'M')
            continue;
        const CodeId code = word.code;
        // G80 answers false before its table entry is consulted.
        if (code == CodeId::G80)
            return false;
        if (codeInfo(code).consumedLetters.find_first_of(rules::kAxisLetters) != std::string_view::npos)
            return false;
    }
    return true;
}

}  // namespace rv::gcode
