pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// The Font card of the Text view: whether text is set at all, the font
// (with a font file of the user's own), its size, what a text that doesn't
// fit does, and where pages break when it flows over several.
JTextCard {
    id: card

    property SvgConverter converter: null
    // Display names of every font the engine offers, the user's own included.
    property var fontNames: []
    // The stem of a font file being installed, selected once the list has it.
    property string pendingFontStem: ""
    property bool fontUnavailable: false
    readonly property string selectedFont: {
        fontNames; // the names may change with the list
        const stored = settings ? settings.textFontSelection : "";
        if (!converter)
            return stored;
        return converter.resolveDisplayName(stored === "" ? converter.getDefaultFontFace() : stored);
    }
    // Only a font from the user's own file can be removed.
    readonly property bool selectedIsAdditional: {
        fontNames;
        return converter !== null && converter.isAdditionalFont(selectedFont);
    }
    readonly property bool fileBatchOpen: converter !== null && converter.documentMode === 1
    readonly property var overflowCodes: TextOverflowOptions.codesFor(fileBatchOpen)
    readonly property int overflow: settings ? settings.textOverflow : 0

    signal renderRequested

    objectName: "fontCard"
    title: "Font"
    openSetting: "cardTextFontOpen"

    function reloadFonts() {
        fontNames = converter ? converter.getAvailableFontNames(settings ? settings.textAdditionalFontsPath : "") : [];
        fontUnavailable = converter !== null && converter.fontSelectionUnavailable();
    }

    function chooseFont(name) {
        if (!settings || name === settings.textFontSelection)
            return;
        settings.textFontSelection = name;
        renderRequested();
    }

    function installFont(path) {
        if (!settings || !converter || path === "")
            return;
        const fileName = path.substring(path.lastIndexOf("/") + 1);
        const dot = fileName.lastIndexOf(".");
        pendingFontStem = dot > 0 ? fileName.substring(0, dot) : fileName;
        settings.textAdditionalFontsPath = path;
        converter.refreshFontList(path);
    }

    function removeAdditionalFonts() {
        if (!converter)
            return;
        converter.clearAdditionalFonts();
        renderRequested();
    }

    function chooseOverflow(code) {
        if (!converter || code === overflow)
            return;
        converter.userSetTextOverflow(code);
    }

    Component.onCompleted: reloadFonts()

    Connections {
        target: card.converter

        function onFontListUpdated() {
            card.reloadFonts();
            if (card.pendingFontStem === "")
                return;
            const name = card.converter.resolveDisplayName(card.pendingFontStem);
            card.pendingFontStem = "";
            if (card.fontNames.indexOf(name) >= 0)
                card.chooseFont(name);
        }
        function onBlockingErrorChanged() {
            card.fontUnavailable = card.converter.fontSelectionUnavailable();
        }
    }

    GenerationToggle {
        Layout.fillWidth: true
        settings: card.settings
        settingName: "textRenderingEnabled"
        title: "Text Rendering"
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        JText {
            Layout.fillWidth: true
            text: "Font"
        }

        JComboBoxHover {
            id: fontBox

            objectName: "fontBox"
            Layout.preferredWidth: 240
            model: card.fontNames
            currentIndex: card.fontNames.indexOf(card.selectedFont)
            // A stored font the engine doesn't have still shows its name.
            displayText: card.selectedFont
            tooltipText: card.fontUnavailable ? "This font is not available: pick another one." : ""
            onActivated: index => {
                currentIndex = Qt.binding(() => card.fontNames.indexOf(card.selectedFont));
                card.chooseFont(card.fontNames[index]);
            }

            // Font names come from font files: shown as written, never as markup.
            delegate: ItemDelegate {
                id: fontRow
                required property string modelData
                required property int index

                width: fontBox.width
                highlighted: fontBox.highlightedIndex === index
                contentItem: JText {
                    text: fontRow.modelData
                    textFormat: Text.PlainText
                }
            }

            Rectangle {
                objectName: "fontUnavailableMark"
                anchors.fill: parent
                visible: card.fontUnavailable
                color: "transparent"
                radius: 4
                border.color: Theme.toneTangerine
                border.width: 2
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Item {
            Layout.fillWidth: true
        }
        Button {
            objectName: "installFontButton"
            text: "Add Font File..."
            onClicked: fontDialog.open()
        }
        Button {
            objectName: "removeFontButton"
            text: "Remove Font File"
            visible: card.selectedIsAdditional
            onClicked: card.removeAdditionalFonts()
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        JText {
            Layout.fillWidth: true
            text: "Font Size"
        }
        JSpinBox {
            objectName: "fontSize"
            Layout.preferredWidth: 150
            from: 1
            to: 500
            stepSize: 1
            decimals: 1
            unitText: "pt"
            value: card.settings ? card.settings.textDefaultFontSize : 24
            onValueModified: v => {
                card.settings.textDefaultFontSize = v;
                card.renderRequested();
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        JText {
            Layout.fillWidth: true
            text: "Overflow"
        }
        JComboBoxHover {
            id: overflowBox

            objectName: "overflowBox"
            Layout.preferredWidth: 240
            model: card.overflowCodes.map(code => TextOverflowOptions.labelFor(code))
            currentIndex: card.overflowCodes.indexOf(card.overflow)
            displayText: TextOverflowOptions.labelFor(card.overflow)
            onActivated: index => {
                currentIndex = Qt.binding(() => card.overflowCodes.indexOf(card.overflow));
                card.chooseOverflow(card.overflowCodes[index]);
            }
        }
    }

    GenerationChoice {
        Layout.fillWidth: true
        visible: card.overflow === TextOverflowOptions.multiplePagesCode
        settings: card.settings
        settingName: "textBreakPolicy"
        title: "Page Breaks"
        model: ["Fill page", "Break at paragraphs", "Smart paragraphs"]
        onEdited: card.renderRequested()
    }

    FileDialog {
        id: fontDialog

        objectName: "fontFileDialog"
        title: "Add Font File"
        nameFilters: ["SVG fonts (*.svg)"]
        onAccepted: card.installFont(LocalPath.fromUrl(selectedFile.toString()))
    }
}
