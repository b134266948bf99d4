import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// A switch of the generation options panel that shows and writes the
// setting `settingName`, with a title and an optional rich tooltip marker.
RowLayout {
    id: toggle

    property JSettings settings: null
    property string settingName
    property string title
    // Shows off and is disabled, leaving the stored setting as it is.
    property bool forcedOff: false
    property bool switchEnabled: true
    property string tooltipText
    property string tooltipId
    readonly property bool checked: !forcedOff && settings !== null && settings[settingName] === true
    readonly property alias control: control

    // The user changed the setting (not emitted when it changes elsewhere).
    signal edited(bool checked)

    objectName: settingName
    spacing: 8

    JText {
        Layout.fillWidth: true
        text: toggle.title
        color: control.enabled ? Theme.toneD1 : Theme.toneD3
        wrapMode: Text.Wrap
        elide: Text.ElideNone
    }

    JRichToolTip {
        tooltipId: toggle.tooltipId
    }

    Switch {
        id: control

        objectName: "switch"
        checked: toggle.checked
        enabled: toggle.switchEnabled && !toggle.forcedOff
        onToggled: {
            const chosen = checked;
            // The setting decides what the switch shows.
            checked = Qt.binding(() => toggle.checked);
            toggle.settings[toggle.settingName] = chosen;
            toggle.edited(chosen);
        }
    }

    // On the row, not the switch: a disabled switch gets no hover but its
    // tooltip says why it is disabled.
    HoverHandler {
        id: rowHover
    }

    JToolTip {
        text: toggle.tooltipText
        active: rowHover.hovered
        essential: !control.enabled
    }
}
