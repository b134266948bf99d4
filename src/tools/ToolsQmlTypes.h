#pragma once

namespace rv::tools {

// Registers the QML types of the tools area; the application calls it once
// before loading QML.
void registerToolsQmlTypes();

}  // namespace rv::tools
