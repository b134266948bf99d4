import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// A link failure that needs the user: its code and summary, a retry, and
// the diagnostics for support. Summaries can quote the plotter or the
// system: shown as plain text.
Rectangle {
    id: banner

    property JNetworkManager manager: App.networkManager
    property RvClipboardOpener clipboard: App.clipboardOpener
    readonly property string bannerText: manager
        ? "RV-" + manager.lastConnectionErrorCode + " \u2014 " + manager.lastConnectionErrorSummary : ""

    visible: manager !== null && manager.connectionErrorNeedsAttention
    implicitHeight: row.implicitHeight + 16
    radius: 4
    color: "#fff4e8"
    border.color: Theme.toneTangerine

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.margins: 8
        spacing: 8

        JText {
            objectName: "connectionErrorText"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            elide: Text.ElideNone
            text: banner.bannerText
        }

        JRichToolTip {
            tooltipId: "connection-error-codes"
        }

        Button {
            objectName: "connectionErrorRetry"
            text: qsTr("Try Again")
            onClicked: banner.manager.retryLastConnectionError()
        }

        Button {
            objectName: "connectionErrorCopy"
            text: qsTr("Copy Diagnostics")
            onClicked: {
                if (banner.clipboard)
                    banner.clipboard.copyText(banner.manager.connectionDiagnosticsText())
            }
        }
    }
}
