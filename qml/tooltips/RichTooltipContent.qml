import QtQuick
import QtQuick.Layouts
import RivvelVantorUi

// The body of a rich tooltip: a heading, a short text for hovering and the
// paragraphs of the full explanation (rich text). Without a short text the
// full explanation is all there is.
ColumnLayout {
    id: content

    property string heading
    property string shortText
    property list<string> paragraphs
    // Shows the paragraphs too.
    property bool expanded: shortText.length === 0
    property real preferredWidth: 380

    spacing: 10

    Text {
        objectName: "heading"
        Layout.fillWidth: true
        text: content.heading
        font.family: Theme.descriptionText.family
        font.pixelSize: Theme.descriptionText.pixelSize + 1
        font.bold: true
        color: Theme.toneD1
        wrapMode: Text.Wrap
    }

    Text {
        objectName: "shortText"
        Layout.fillWidth: true
        visible: content.shortText.length > 0
        text: content.shortText
        textFormat: Text.StyledText
        font: Theme.descriptionText
        color: Theme.toneD1
        wrapMode: Text.Wrap
    }

    Repeater {
        model: content.expanded ? content.paragraphs : []

        Text {
            required property string modelData
            Layout.fillWidth: true
            text: modelData
            textFormat: Text.RichText
            font: Theme.descriptionText
            color: Theme.toneD2
            wrapMode: Text.Wrap
        }
    }
}
