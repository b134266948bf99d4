#pragma once

#include <QVariantMap>

namespace rv::tools {

class RvTool;
class RvToolGrouping;

// The edit copy of the toolset editor: one tool standing for every member of
// a toolset. Settings in which the members differ show as Various; saving
// spreads what the user changed over all members and leaves every member its
// own value of each setting still shown as Various.
class ToolsetEditCopy
{
public:
    ToolsetEditCopy() = delete;

    // Gives `copy` the first member's settings, then marks in it what the
    // members differ in: the Various number in numeric fields, empty text in
    // text fields (always in the name), no colour, and the two-stage lift's
    // own mark. Returns the various-fields map of the change summaries:
    // "_toolsetMode", each differing setting's property name mapped to true
    // (switches, macro texts and action sources included) and, per location
    // list property, the palette UUIDs whose lists differ. Empty for a null
    // argument or a toolset without members.
    static QVariantMap prepare(const RvToolGrouping *grouping, RvTool *copy);

    // Applies `copy` to every member (palette wells stay each member's own),
    // then gives each member back its own value of every setting that
    // `various` still maps to true and that a copy can't mark as Various
    // itself (switches, macro texts, action sources, position). The editor
    // drops a key from the map once the user sets that setting. False for a
    // null argument.
    static bool apply(RvToolGrouping *grouping, RvTool *copy, const QVariantMap &various);
};

}  // namespace rv::tools
