import QtQuick
import RivvelVantorUi

// The warning sign beside the park height choice: on a machine that installs
// the pen on the writing surface, parking at the install height touches the
// page.
Item {
    id: warning

    readonly property string text: "On this machine the pen is installed on the writing surface, so “Setup/Install” parks the pen on the page and may mark the paper when paused. Use “Pen-up travel”."

    implicitWidth: 22
    implicitHeight: 22

    Canvas {
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            ctx.fillStyle = Theme.toneTangerine;
            ctx.beginPath();
            ctx.moveTo(width / 2, 1);
            ctx.lineTo(width - 1, height - 2);
            ctx.lineTo(1, height - 2);
            ctx.closePath();
            ctx.fill();
        }
    }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 2
        text: "!"
        font.family: Theme.descriptionText.family
        font.pixelSize: 13
        font.bold: true
        color: Theme.toneW
    }

    HoverHandler {
        id: hover
    }

    JToolTip {
        text: warning.text
        active: hover.hovered
        essential: true
    }
}
