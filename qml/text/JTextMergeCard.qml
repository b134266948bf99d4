import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// The Merge card of the Text view: the data merge on or off, its CSV file,
// the rows it uses and what they make, how the merged files are named, and
// new handwriting seeds.
JTextCard {
    id: card

    property SvgConverter converter: null
    readonly property bool mergeOn: settings !== null && settings.textDataMergeEnabled
    readonly property string csvPath: settings ? settings.textCsvFilePath : ""
    readonly property bool csvProblem: converter !== null && csvPath !== "" && converter.preflightHasRun
                                       && !converter.preflightCsvValid
    // The counts follow the row settings too, which don't signal through the
    // controller: the bindings read them to be re-evaluated with them.
    readonly property string summary: {
        settings && settings.textDataRowStart, settings && settings.textDataRowEnd;
        if (!converter || !mergeOn)
            return "";
        // Only merge fields take data from the CSV.
        if (converter.documentText === 0 || (converter.preflightHasRun && converter.preflightFieldNames.length === 0))
            return "No merge fields in this document: it stays one page";
        const count = converter.mergeDocumentCount;
        let text = count === 1 ? "1 document" : count + " documents";
        if (converter.mergeDocumentCountCapped)
            text += " (at most %1)".arg(converter.maxMergeDocuments);
        else if (converter.mergeDocumentCountLimitedByCsv)
            text += " (the CSV has %1 rows)".arg(converter.preflightCsvRowCount);
        return text;
    }
    readonly property string unusedRows: {
        settings && settings.textDataRowStart, settings && settings.textDataRowEnd;
        if (!converter || !mergeOn || converter.mergeUnusedRowFirst <= 0)
            return "";
        const first = converter.mergeUnusedRowFirst, last = converter.mergeUnusedRowLast;
        return first === last ? "Row %1 is not used".arg(first) : "Rows %1-%2 are not used".arg(first).arg(last);
    }

    signal renderRequested

    objectName: "mergeCard"
    title: "Merge"
    openSetting: "cardTextMergeOpen"

    // Choosing a file is asking for the merge: it turns on over all the
    // file's rows.
    function chooseCsv(path) {
        if (!settings || !converter || path === "")
            return;
        settings.textCsvFilePath = path;
        settings.textDataMergeEnabled = true;
        converter.applyPayloadRowRange(path);
        commitRows(settings.textDataRowStart, settings.textDataRowEnd);
    }

    function clearCsv() {
        if (!converter)
            return;
        converter.clearCsv();
        converter.onRenderOptionsChanged();
    }

    // The pages follow the committed range at once; the render fills them.
    function commitRows(start, end) {
        if (!settings)
            return;
        settings.textDataRowStart = start;
        settings.textDataRowEnd = end;
        if (!converter)
            return;
        converter.updatePageStateFromRowRange(settings.textDataRowStart, settings.textDataRowEnd);
        converter.onRenderOptionsChanged();
    }

    GenerationToggle {
        Layout.fillWidth: true
        settings: card.settings
        settingName: "textDataMergeEnabled"
        title: "Data Merge"
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        JText {
            text: "CSV File"
        }
        JText {
            objectName: "csvFileName"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignRight
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            color: card.csvPath === "" ? Theme.toneD3 : Theme.toneD1
            text: card.csvPath === "" ? "None" : card.csvPath.substring(card.csvPath.lastIndexOf("/") + 1)
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Item {
            Layout.fillWidth: true
        }
        Button {
            objectName: "chooseCsv"
            text: "Choose..."
            onClicked: csvDialog.open()
        }
        Button {
            objectName: "clearCsv"
            text: "Clear"
            enabled: card.csvPath !== ""
            onClicked: card.clearCsv()
        }
    }

    GenerationToggle {
        Layout.fillWidth: true
        settings: card.settings
        settingName: "textStripWhitespace"
        title: "Strip Whitespace"
        onEdited: card.renderRequested()
    }

    GenerationToggle {
        Layout.fillWidth: true
        settings: card.settings
        settingName: "textPreviewMerge"
        title: "Preview Merged Text"
    }

    GenerationToggle {
        Layout.fillWidth: true
        settings: card.settings
        settingName: "csvPreviewCardOpen"
        title: "Show CSV Preview"
        // The preview rows come with a render.
        onEdited: checked => {
            if (checked)
                card.renderRequested();
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        JText {
            Layout.fillWidth: true
            Layout.minimumWidth: implicitWidth
            text: "Rows"
        }
        JSpinBox {
            objectName: "rowStart"
            Layout.preferredWidth: 120
            from: 1
            to: 1000000
            value: card.settings ? card.settings.textDataRowStart : 1
            onValueModified: v => card.commitRows(v, Math.max(v, card.settings.textDataRowEnd))
        }
        JText {
            text: "to"
        }
        JSpinBox {
            objectName: "rowEnd"
            Layout.preferredWidth: 120
            from: 1
            to: 1000000
            value: card.settings ? card.settings.textDataRowEnd : 1
            onValueModified: v => card.commitRows(Math.min(v, card.settings.textDataRowStart), v)
        }
    }

    JText {
        objectName: "mergeSummary"
        Layout.fillWidth: true
        visible: text !== ""
        text: card.summary
    }

    JText {
        objectName: "mergeUnusedRows"
        Layout.fillWidth: true
        visible: text !== ""
        wrapMode: Text.Wrap
        text: card.unusedRows
    }

    // The controller's own words for what is wrong with the data.
    Repeater {
        model: [{
                "name": "csvError",
                "text": card.csvProblem ? card.converter.preflightCsvErrorMessage : ""
            }, {
                "name": "csvNote",
                "text": card.converter && card.mergeOn && card.csvPath !== "" ? card.converter.preflightCsvNote : ""
            }, {
                "name": "missingFields",
                "text": card.converter && card.mergeOn ? card.converter.preflightMissingFieldsMessage : ""
            }, {
                "name": "signatureProblem",
                "text": card.converter && card.mergeOn ? card.converter.preflightSignatureMessage : ""
            }]

        JText {
            required property var modelData

            objectName: modelData.name
            Layout.fillWidth: true
            visible: text !== ""
            text: modelData.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            elide: Text.ElideNone
            color: Theme.toneTangerine
        }
    }

    GenerationChoice {
        Layout.fillWidth: true
        settings: card.settings
        settingName: "mergeBatchNamingMode"
        title: "File Names"
        tooltipId: "merge-file-naming"
        model: ["Sequential: 1, 2, 3...", "Data row number", "First CSV column"]
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Item {
            Layout.fillWidth: true
        }
        Button {
            objectName: "rerollCurrent"
            text: "New Seed"
            enabled: card.converter !== null
            onClicked: card.converter.rerollCurrentSeed()
        }
        Button {
            objectName: "rerollAll"
            text: "New Seeds for All"
            enabled: card.converter !== null
            onClicked: card.converter.rerollAllSeeds()
        }
    }

    FileDialog {
        id: csvDialog

        objectName: "csvFileDialog"
        title: "Choose CSV File"
        nameFilters: ["CSV files (*.csv)"]
        onAccepted: card.chooseCsv(LocalPath.fromUrl(selectedFile.toString()))
    }
}
