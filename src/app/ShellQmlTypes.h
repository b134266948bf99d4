#pragma once

namespace rv::app {

// The QML types that the process entry registers itself, each uncreatable:
// `RvModalRegistry` in "Rivvel.Vantor" 1.0, for its ModalKind values. The
// application context registers the rest.
void registerShellQmlTypes();

}  // namespace rv::app
