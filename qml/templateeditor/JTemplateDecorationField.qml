import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Before or After of a merge field: one line of at most 40 characters
// without brackets or braces; typing one says why it was not taken.
TextField {
    id: field

    // Keys for the popover, taken before the field sees them; true when taken.
    property var keyHandler: null

    Layout.fillWidth: true
    maximumLength: 40
    validator: RegularExpressionValidator {
        regularExpression: /^[^\{\}\[\]\n]{0,40}$/
    }
    Keys.priority: Keys.BeforeItem
    Keys.onPressed: event => {
        if (field.keyHandler && field.keyHandler(event))
            return;
        if (/[\[\]\{\}]/.test(event.text)) {
            bracketTip.active = true;
            bracketTimer.restart();
        }
    }
    onTextChanged: {
        if (text.length === 0)
            bracketTip.active = false;
    }

    Timer {
        id: bracketTimer

        interval: 2500
        onTriggered: bracketTip.active = false
    }

    JTemplateFieldToolTip {
        id: bracketTip

        objectName: "bracketTip"
        text: qsTr("Brackets and braces can't be used here.")
        delay: 0
    }
}
