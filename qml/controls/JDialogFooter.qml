import QtQuick
import QtQuick.Controls

// The footer every message dialog shares: a reject button, the host's own
// extra buttons and the accept button, drawn in the primary colour. The box
// orders buttons by role, as the platform does; among buttons of one role the
// reject button comes first and the accept button last. A button whose text
// is empty when the footer is complete is left out. A click on an accept or
// reject button ends the dialog through `accepted` or `rejected`; a host that
// decides itself (a save that may fail, a question that answers first) gives
// the button DialogButtonBox.InvalidRole or another role and handles
// `acceptClicked` or `rejectClicked`.
DialogButtonBox {
    id: footer

    property string rejectText: ""
    property string rejectName: ""
    property bool rejectEnabled: true
    property int rejectRole: DialogButtonBox.RejectRole

    property string acceptText: ""
    property string acceptName: ""
    property bool acceptEnabled: true
    property int acceptRole: DialogButtonBox.AcceptRole
    property color acceptColor: Theme.primaryButtonEnabledColor

    readonly property alias rejectButton: rejectButton
    readonly property alias acceptButton: acceptButton

    signal rejectClicked()
    signal acceptClicked()

    alignment: Qt.AlignRight
    spacing: 12
    padding: 20
    topPadding: 0
    background: null

    JDialogButtonHover {
        id: rejectButton

        objectName: footer.rejectName
        text: footer.rejectText
        enabled: footer.rejectEnabled
        DialogButtonBox.buttonRole: footer.rejectRole
        onClicked: footer.rejectClicked()
    }
    JDialogButtonHover {
        id: acceptButton

        objectName: footer.acceptName
        text: footer.acceptText
        enabled: footer.acceptEnabled
        buttonBackgroundColor: footer.acceptColor
        DialogButtonBox.buttonRole: footer.acceptRole
        onClicked: footer.acceptClicked()
    }

    function indexOfItem(item) {
        for (let i = 0; i < count; ++i) {
            if (itemAt(i) === item)
                return i
        }
        return -1
    }

    // The host's buttons are added after these two: the accept button moves
    // behind them, so that one of the same role stays before it.
    Component.onCompleted: {
        if (acceptText === "")
            removeItem(acceptButton)
        else
            moveItem(indexOfItem(acceptButton), count - 1)
        if (rejectText === "")
            removeItem(rejectButton)
    }
}
