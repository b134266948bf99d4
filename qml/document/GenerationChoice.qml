import QtQuick
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// A choice of the generation options panel: a label, an optional rich
// tooltip marker and a drop-down list whose current index is the value of
// the setting `settingName`. `extra` items sit beside the list (a warning
// sign).
RowLayout {
    id: choice

    property JSettings settings: null
    property string settingName
    property string title
    property alias model: box.model
    property string tooltipText
    property string tooltipId
    readonly property int currentIndex: settings !== null ? settings[settingName] : 0
    readonly property alias control: box
    default property alias extra: extraRow.data

    // The user picked a value (not emitted when the setting changes elsewhere).
    signal edited(int index)

    objectName: settingName
    spacing: 8

    JText {
        Layout.fillWidth: true
        text: choice.title
        wrapMode: Text.Wrap
        elide: Text.ElideNone
    }

    JRichToolTip {
        tooltipId: choice.tooltipId
    }

    Row {
        id: extraRow

        Layout.alignment: Qt.AlignVCenter
    }

    JComboBoxHover {
        id: box

        objectName: "choice"
        Layout.preferredWidth: 240
        currentIndex: choice.currentIndex
        tooltipText: choice.tooltipText
        onActivated: index => {
            currentIndex = Qt.binding(() => choice.currentIndex);
            choice.settings[choice.settingName] = index;
            choice.edited(index);
        }
    }
}
