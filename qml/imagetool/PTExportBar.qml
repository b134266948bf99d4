import QtQuick
import QtQuick.Layouts
import Pictorine.Components.Styled

// Units, drawing order and the two save buttons under the preview.
Rectangle {
    id: bar

    property bool imageLoaded: false
    property bool processing: false
    property bool hasResult: false
    property bool unitsInMM: false
    property bool sortByLightness: false
    readonly property bool canSave: imageLoaded && !processing && hasResult

    signal unitsToggled(bool inMM)
    signal sortByLightnessToggled(bool enabled)
    signal saveRequested
    signal saveAndLoadRequested

    implicitHeight: 52
    color: PTTheme.panelBackground

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 10

        Text {
            text: "Export:"
            color: PTTheme.textPrimary
            font.pixelSize: PTTheme.fontSize
        }
        PTSegmentedControl {
            objectName: "unitsControl"
            model: ["mm", "in"]
            currentIndex: bar.unitsInMM ? 0 : 1
            onActivated: index => bar.unitsToggled(index === 0)
        }
        PTCheckBox {
            objectName: "sortByLightnessCheck"
            text: "Lightest to darkest"
            checked: bar.sortByLightness
            onToggled: bar.sortByLightnessToggled(checked)
        }
        Item {
            Layout.fillWidth: true
        }
        PTButton {
            objectName: "saveButton"
            text: "Save"
            enabled: bar.canSave
            onClicked: bar.saveRequested()
        }
        PTButton {
            objectName: "saveAndLoadButton"
            text: "Save & Load in Vantor"
            primary: true
            enabled: bar.canSave
            onClicked: bar.saveAndLoadRequested()
        }
    }
}
