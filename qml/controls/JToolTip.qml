import QtQuick
import QtQuick.Controls
import RivvelVantor

// A help tooltip. The host sets `active` (usually from hovering); the tip
// then shows after `delay` unless the user turned help tooltips off, which
// an `essential` tip (errors, warnings, why a control is disabled) ignores.
ToolTip {
    id: tip

    property bool active: false
    property bool essential: false
    property real maxTextWidth: 360

    readonly property bool tooltipsOn: !App.settings
                                       || App.settings.showTooltips !== false

    visible: active && text.length > 0 && (essential || tooltipsOn)
    // Long texts wrap at the limit; short ones keep their own width.
    width: Math.min(implicitWidth, maxTextWidth + leftPadding + rightPadding)
    delay: 500
    timeout: -1

    contentItem: Text {
        text: tip.text
        font: Theme.descriptionText
        color: Theme.toneW
        wrapMode: Text.Wrap
    }

    background: Rectangle {
        color: Theme.toneD1
        radius: 4
    }
}
