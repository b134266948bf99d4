import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Pictorine.Components.Styled

// Asks before a conversion that the estimate says will run long.
Dialog {
    id: dialog

    property int estimatedSeconds: 0
    property string complexityLevel: "low"
    property int totalCells: 0
    property var numberLocale: Qt.locale()

    signal proceed

    function durationText(seconds) {
        if (seconds < 60)
            return seconds + " seconds"
        const minutes = Math.floor(seconds / 60)
        const rest = seconds % 60
        if (rest === 0)
            return minutes + (minutes > 1 ? " minutes" : " minute")
        return minutes + " min " + rest + " sec"
    }
    function levelColor(level) {
        if (level === "extreme")
            return PTTheme.danger
        if (level === "high")
            return PTTheme.warning
        if (level === "medium")
            return PTTheme.accent
        return PTTheme.textPrimary
    }
    function ask(estimate) {
        estimatedSeconds = estimate.estimatedSeconds
        complexityLevel = estimate.complexityLevel
        totalCells = estimate.totalCells
        open()
    }

    readonly property string timeText: "This operation may take approximately " + durationText(estimatedSeconds) + "."
    readonly property string levelText: "Complexity: " + complexityLevel.toUpperCase()
    readonly property string cellsText: "Processing " + Number(totalCells).toLocaleString(numberLocale, "f", 0) + " grid cells"

    title: "Processing Warning"
    width: 480
    height: 300
    modal: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: parent
    background: Rectangle {
        radius: PTTheme.radius
        color: PTTheme.panelBackground
        border.color: PTTheme.border
    }
    header: Text {
        padding: 16
        text: "Long Processing Time"
        color: PTTheme.warning
        font.pixelSize: PTTheme.titleFontSize
        font.bold: true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 10

        Text {
            objectName: "warningTimeText"
            Layout.fillWidth: true
            text: dialog.timeText
            color: PTTheme.textPrimary
            font.pixelSize: PTTheme.fontSize
            wrapMode: Text.WordWrap
        }
        Rectangle {
            implicitWidth: levelLabel.implicitWidth + 16
            implicitHeight: levelLabel.implicitHeight + 8
            radius: PTTheme.radius
            color: "transparent"
            border.color: dialog.levelColor(dialog.complexityLevel)

            Text {
                id: levelLabel

                objectName: "warningLevelText"
                anchors.centerIn: parent
                text: dialog.levelText
                color: dialog.levelColor(dialog.complexityLevel)
                font.pixelSize: PTTheme.fontSize
                font.bold: true
            }
        }
        Text {
            objectName: "warningCellsText"
            text: dialog.cellsText
            color: PTTheme.textSecondary
            font.pixelSize: PTTheme.fontSize
        }
        Text {
            Layout.fillWidth: true
            text: "Tip: Increase brush width or reduce paper size for faster processing."
            color: PTTheme.textSecondary
            font.pixelSize: PTTheme.smallFontSize
            wrapMode: Text.WordWrap
        }
    }
    footer: RowLayout {
        spacing: 8

        Item {
            Layout.fillWidth: true
        }
        PTButton {
            objectName: "warningCancelButton"
            text: "Cancel"
            onClicked: dialog.close()
        }
        PTButton {
            objectName: "warningProceedButton"
            text: "Proceed"
            primary: true
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            onClicked: {
                dialog.close()
                dialog.proceed()
            }
        }
    }
}
