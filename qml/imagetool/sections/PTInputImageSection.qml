import QtQuick
import QtQuick.Layouts
import Pictorine.Components.Styled

// The loaded image's thumbnail (the backend's adjusted preview, which
// already shows the rotation) and its file name.
Rectangle {
    id: section

    property bool imageLoaded: false
    property string thumbnailSource: ""
    property string imagePath: ""
    property int imageRotation: 0
    readonly property string fileName: {
        const path = imagePath.replace(/\\/g, "/")
        return path.substring(path.lastIndexOf("/") + 1)
    }

    implicitHeight: 96
    radius: PTTheme.radius
    color: PTTheme.panelBackground
    border.color: PTTheme.border

    RowLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 10
        visible: section.imageLoaded

        Image {
            objectName: "inputThumbnail"
            Layout.preferredWidth: 80
            Layout.preferredHeight: 80
            source: section.thumbnailSource
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            cache: false
        }
        Text {
            objectName: "inputFileName"
            Layout.fillWidth: true
            text: section.fileName
            color: PTTheme.textPrimary
            font.pixelSize: PTTheme.fontSize
            elide: Text.ElideMiddle
        }
    }
    Column {
        anchors.centerIn: parent
        visible: !section.imageLoaded
        spacing: 4

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "No image loaded"
            color: PTTheme.textPrimary
            font.pixelSize: PTTheme.fontSize
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Use 'Load Image' button above"
            color: PTTheme.textSecondary
            font.pixelSize: PTTheme.smallFontSize
        }
    }
}
