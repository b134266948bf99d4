pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// The samples card of the Prepare view: documents built into the program,
// opened with one click. An entry names a resource to open ("file") and
// optionally the CSV it merges with ("csv"); other parts of the window add
// entries of their own with a "handler" to call instead.
JPrepareCard {
    id: card

    property SvgConverter converter: App.svgConverter
    property var entries: [{
            "id": "layeredDrawing",
            "label": "Layered Drawing",
            "file": ":/samples/layered-drawing.svg"
        }, {
            "id": "mergeLetter",
            "label": "Text with Data Merge",
            "file": ":/samples/merge-letter.txt",
            "csv": ":/samples/merge-names.csv"
        }]

    // A sample copied out of the resources, for the window's open path.
    signal openRequested(string path)

    function addEntry(entry) {
        entries = entries.concat([entry]);
    }

    function openEntry(entry) {
        if (typeof entry.handler === "function") {
            entry.handler();
            return;
        }
        if (!converter)
            return;
        const path = converter.extractResourceToFile(entry.file);
        if (path === "")
            return;
        if (entry.csv) {
            const csvPath = converter.extractResourceToFile(entry.csv);
            if (csvPath === "")
                return;
            settings.textCsvFilePath = csvPath;
            settings.textDataMergeEnabled = true;
        }
        openRequested(path);
    }

    objectName: "samplesCard"
    title: "SAMPLES"
    openSetting: "cardSamplesOpen"

    Repeater {
        model: card.entries

        ItemDelegate {
            required property var modelData

            objectName: "sample_" + modelData.id
            Layout.fillWidth: true
            implicitHeight: 32
            text: modelData.label
            font: Theme.descriptionText
            onClicked: card.openEntry(modelData)
        }
    }
}
