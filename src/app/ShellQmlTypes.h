#pragma once

namespace rv {

// Makes the shell's types known to QML: `RvModalRegistry` (uncreatable, for
// its ModalKind values) in "Rivvel.Vantor" 1.0 and the `ShortcutText`
// singleton in "ShortcutText" 1.0.
void registerShellQmlTypes();

}  // namespace rv
