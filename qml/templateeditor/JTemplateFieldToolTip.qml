import QtQuick
import RivvelVantorUi

// The editor's field tooltips: shown even with help tooltips off, and always
// plain text, because column names come from outside files.
JToolTip {
    id: tip

    essential: true
    maxTextWidth: 320

    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: Theme.descriptionText
        color: Theme.toneW
        wrapMode: Text.Wrap
    }
}
