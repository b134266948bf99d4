import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// The "Profile" row of the settings panel: the profile of the current
// machine, its unsaved state, switching with a summary of what changes, and
// the profile menu. Only internal build flavours offer it; the shipped one
// changes profiles through machine changes and project files alone.
RowLayout {
    id: row

    property RvProfileManager manager: App.profileManager
    property int featureLevel: FeatureLevel.current
    readonly property alias combo: combo
    readonly property alias menu: menu
    readonly property alias switchDialog: switchDialog
    readonly property alias saveDialog: saveDialog
    readonly property bool selectedIsUserProfile: manager !== null && manager.selectedProfileUuid !== ""
                                                  && !manager.isDefaultAtIndex(manager.indexOfSelectedProfile())

    // Puts the list on the selected profile's row.
    function showSelected() {
        combo.currentIndex = manager ? manager.indexOfSelectedProfile() : -1;
    }

    function choose(index) {
        const uuid = manager.uuidAtIndex(index);
        const name = manager.nameAtIndex(index);
        const changes = manager.buildChangeSummary(manager.settingsForProfile(uuid));
        if (changes.length === 0 && !manager.isDirty) {
            manager.selectProfile(uuid);
            return;
        }
        switchDialog.ask(uuid, name, changes);
    }

    visible: manager !== null && featureLevel >= FeatureLevel.Private
    spacing: 8
    Component.onCompleted: showSelected()

    Connections {
        target: row.manager

        function onSelectedProfileChanged() {
            row.showSelected();
        }
    }

    Connections {
        target: row.manager ? row.manager.profileListModel : null

        function onProfileListChanged() {
            row.showSelected();
        }
    }

    JText {
        text: "Profile"
    }

    JComboBoxHover {
        id: combo

        objectName: "profileCombo"
        Layout.fillWidth: true
        model: row.manager ? row.manager.profileListModel : null
        textRole: "name"
        displayText: row.manager && row.manager.selectedProfileUuid !== ""
                     ? row.manager.selectedProfileName + (row.manager.isDirty ? " *" : "")
                     : "-- none --"
        onActivated: index => row.choose(index)
    }

    JToolButton {
        id: menuButton

        objectName: "profileMenuButton"
        text: "⋮"
        display: AbstractButton.TextOnly
        tooltipText: "Profile options"
        onClicked: menu.popup(menuButton, 0, menuButton.height)
    }

    Menu {
        id: menu

        width: 320

        MenuItem {
            objectName: "resetChanges"
            text: "Reset Changes"
            enabled: row.manager !== null && row.manager.isDirty
            onTriggered: row.manager.resetWorkingCopy()
        }
        MenuItem {
            objectName: "deleteProfile"
            text: "Delete Profile"
            enabled: row.selectedIsUserProfile
            onTriggered: row.manager.deleteProfile(row.manager.selectedProfileUuid)
        }
        MenuItem {
            objectName: "saveAsNew"
            text: "Save Current Settings as New Profile..."
            onTriggered: saveDialog.open()
        }
    }

    JProfileSwitchDialog {
        id: switchDialog

        manager: row.manager
    }

    JSaveProfileDialog {
        id: saveDialog

        manager: row.manager
    }
}
