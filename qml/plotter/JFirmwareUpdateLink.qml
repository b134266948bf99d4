import QtQuick
import RivvelVantor
import RivvelVantorUi

// The link to the maker's firmware download page; the address is a setting,
// opened only as a web link.
Text {
    id: link

    property JSettings settings: App.settings
    property JUrlOpener opener: App.urlOpener

    function openDownloadPage() {
        if (opener && settings)
            opener.openWebLink(settings.firmwareUpdatePageUrl)
    }

    objectName: "firmwareUpdateLink"
    textFormat: Text.StyledText
    text: "<a href=\"download\">" + qsTr("Download the latest firmware") + "</a>"
    font: Theme.descriptionText
    linkColor: Theme.toneBlue
    onLinkActivated: openDownloadPage()

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
