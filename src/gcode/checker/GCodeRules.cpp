/*
 * Joins the rule tables of all groups into one list, in the order in which they are named here.
 */
#include "gcode/checker/GCodeChecker.h"

#include "gcode/checker/rules/RuleTables.h"

#include <vector>

namespace rv::gcode {

std::span<const GCodeRule> GCodeChecker::rules()
{
    // Built once, on the first call, and kept until the program ends, so returned spans stay
    // valid.
    static const std::vector<GCodeRule> registry = [] {
        std::vector<GCodeRule> joined;
        for (const std::span<const GCodeRule> table : {rules::lexicalRules(), rules::numberRules(),
                 rules::wordRules(), rules::commandRules(), rules::modalRules(), rules::probeRules(),
                 rules::arcRules(), rules::blockRules(), rules::dispatchRules(), rules::jogRules()})
            joined.insert(joined.end(), table.begin(), table.end());
        return joined;
    }();
    return registry;
}

}  // namespace rv::gcode
