// The shared colours and fonts of the user interface.
//
// Import it as a directory, not as a module:
//   qml/main.qml            import "controls"      then Theme.toneD1
//   qml/<folder>/Panel.qml  import "../controls"
//   qml/controls/*.qml      nothing: the folder's own qmldir makes Theme a singleton
// The qmldir beside this file declares the singleton for every directory
// import of this folder, from the resources and from the source tree alike.
pragma Singleton

import QtQuick

QtObject {
    // Text and icons, darkest first.
    readonly property color toneD1: "#1e2226"
    readonly property color toneD2: "#474d54"
    readonly property color toneD3: "#7b828a"
    // Surfaces and borders, lightest first.
    readonly property color toneW: "#ffffff"
    readonly property color toneL1: "#f2f3f5"
    readonly property color toneL3: "#d3d6da"
    // Accent (selection, focus, primary actions) and warnings.
    readonly property color toneBlue: "#2d7ff0"
    readonly property color toneTangerine: "#f08a24"
    readonly property color primaryButtonEnabledColor: toneBlue

    readonly property string fontFamily: "Open Sans"
    readonly property font descriptionText: Qt.font({
        "family": fontFamily,
        "pixelSize": 14
    })
    // Upper-case headings that open a section of a panel.
    readonly property font sectionTitle: Qt.font({
        "family": fontFamily,
        "pixelSize": 13,
        "weight": Font.DemiBold,
        "capitalization": Font.AllUppercase,
        "letterSpacing": 0.6
    })
}
