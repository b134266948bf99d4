import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// The Signature card of the Text view: the signature that signature fields
// draw (an SVG, or a ZIP holding one) and its size.
JTextCard {
    id: card

    property SvgConverter converter: null
    readonly property string signaturePath: settings ? settings.signaturePath : ""
    readonly property alias rejectedDialog: rejectedDialog

    signal renderRequested

    objectName: "signatureCard"
    title: "Signature"
    openSetting: "cardTextSignatureOpen"

    function chooseSignature(path) {
        if (!converter || path === "")
            return;
        converter.ingestSignatureFile(path);
        // A refused file is reported through signatureRejected instead.
        if (signaturePath !== "")
            renderRequested();
    }

    function clearSignature() {
        if (!converter)
            return;
        converter.clearSignature();
        renderRequested();
    }

    Connections {
        target: card.converter

        function onSignatureRejected(reason) {
            card.showRejection(reason);
        }
    }

    function showRejection(reason) {
        rejectedDialog.text = "Signature file rejected: " + reason;
        rejectedDialog.open();
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        JText {
            text: "Signature File"
        }
        JText {
            objectName: "signatureFileName"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignRight
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            color: card.signaturePath === "" ? Theme.toneD3 : Theme.toneD1
            text: card.signaturePath === "" ? "None" : card.signaturePath.substring(card.signaturePath.lastIndexOf("/") + 1)
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Item {
            Layout.fillWidth: true
        }
        Button {
            objectName: "chooseSignature"
            text: "Choose..."
            onClicked: signatureDialog.open()
        }
        Button {
            objectName: "clearSignature"
            text: "Clear"
            enabled: card.signaturePath !== ""
            onClicked: card.clearSignature()
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        JText {
            Layout.fillWidth: true
            text: "Signature Size"
        }
        JSpinBox {
            objectName: "signatureScale"
            Layout.preferredWidth: 150
            from: 0.1
            to: 10
            stepSize: 0.1
            decimals: 2
            value: card.settings ? card.settings.signatureScale : 1.5
            onValueModified: v => {
                card.settings.signatureScale = v;
                card.renderRequested();
            }
        }
    }

    FileDialog {
        id: signatureDialog

        objectName: "signatureFileDialog"
        title: "Choose Signature File"
        nameFilters: ["Signature files (*.svg *.zip)"]
        // The controller decodes the URL itself: a plain path would be decoded twice.
        onAccepted: card.chooseSignature(selectedFile.toString())
    }

    JMessageDialog {
        id: rejectedDialog

        objectName: "signatureRejectedDialog"
        title: "Signature File"
        textFormat: Text.PlainText
    }
}
