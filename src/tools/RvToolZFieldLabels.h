#pragma once

#include <QVariantMap>

#include "settings/ZFieldLabels.h"

namespace rv::tools {

class RvTool;

// The facts of a tool that decide its Z fields.
settings::ZFieldToolFacts zFieldToolFacts(const RvTool &tool);

// The tool's block of the setup sheet; see the overload on ZFieldToolFacts.
QVariantMap zFieldLabelMapForTool(const RvTool &tool, bool useInches, int parkHeightSource);

}  // namespace rv::tools
