pragma Singleton

import QtQuick

// The main window, for the contents it makes after its first frame: their
// bindings are evaluated before anything can be handed to them.
QtObject {
    property var window: null
}
