pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantorUi

// Asks for one of a few choices (a toolset to copy a tool into, a tool to
// start from) and hands back the chosen entry's value. Choices are
// {"text", "value"} records; their texts are names from files.
JMessageDialog {
    id: dialog

    property var choices: []
    property string acceptText: "OK"
    readonly property alias chooser: chooser

    signal chosen(var value)

    function ask(title, message, entries, buttonText) {
        dialog.title = title;
        dialog.text = message;
        choices = entries;
        acceptText = buttonText;
        chooser.currentIndex = 0;
        open();
    }

    width: 420
    onAccepted: {
        if (chooser.currentIndex >= 0 && chooser.currentIndex < choices.length)
            chosen(choices[chooser.currentIndex].value);
    }

    contentItem: ColumnLayout {
        spacing: 10

        Text {
            Layout.fillWidth: true
            text: dialog.text
            textFormat: Text.PlainText
            font: Theme.descriptionText
            color: Theme.toneD1
            wrapMode: Text.Wrap
        }
        ComboBox {
            id: chooser

            objectName: "choice"
            Layout.fillWidth: true
            model: dialog.choices.map(entry => entry.text)

            delegate: ItemDelegate {
                id: choiceRow

                required property string modelData
                required property int index

                width: chooser.width
                highlighted: chooser.highlightedIndex === choiceRow.index
                contentItem: Text {
                    text: choiceRow.modelData
                    textFormat: Text.PlainText
                    font: Theme.descriptionText
                    color: Theme.toneD1
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                }
            }
            contentItem: Text {
                leftPadding: 8
                text: chooser.displayText
                textFormat: Text.PlainText
                font: Theme.descriptionText
                color: Theme.toneD1
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

    footer: JDialogFooter {
        rejectText: "Cancel"

        acceptName: "choose"
        acceptText: dialog.acceptText
        acceptEnabled: dialog.choices.length > 0
    }
}
