import QtQuick
import Pictorine.Components.Styled

// A small secondary line under a control.
Text {
    color: PTTheme.textSecondary
    font.pixelSize: PTTheme.smallFontSize
    wrapMode: Text.WordWrap
}
