import QtQuick
import RivvelVantorUi

// The one-line status slot of the preview's toolbar: a blocking error before
// the rendering progress before the first warning. The messages can carry
// layer and font names from the document, so they are shown as plain text;
// the slot keeps the height the toolbar gives it and clips.
Item {
    id: status

    property string blockingError: ""
    property bool backgroundWorkPending: false
    property string renderingText: ""
    property var warnings: []
    property color errorColor: "#FF8800"
    property color normalColor: "#BBC1C4"
    property font textFont: Theme.descriptionText

    readonly property bool showsError: blockingError.length > 0
    readonly property string message: {
        if (showsError)
            return blockingError;
        if (backgroundWorkPending && renderingText.length > 0)
            return renderingText;
        if (warnings && warnings.length > 0)
            return String(warnings[0]);
        return "";
    }

    visible: message.length > 0
    clip: true

    Text {
        objectName: "statusMessage"
        anchors.fill: parent
        text: status.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        font: status.textFont
        color: status.showsError ? status.errorColor : status.normalColor
    }
}
