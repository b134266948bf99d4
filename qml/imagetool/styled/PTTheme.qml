pragma Singleton
import QtQuick

// Colours and sizes of the image tool's dark look.
QtObject {
    readonly property color windowBackground: "#1E1F22"
    readonly property color panelBackground: "#26282C"
    readonly property color surface: "#303338"
    readonly property color surfaceHover: "#3A3E44"
    readonly property color border: "#45494F"
    readonly property color textPrimary: "#E8EAED"
    readonly property color textSecondary: "#A4A9B0"
    readonly property color textDisabled: "#6B7078"
    readonly property color accent: "#4C9AFF"
    readonly property color accentPressed: "#2F7BE0"
    readonly property color success: "#3DBE6B"
    readonly property color warning: "#F2A93B"
    readonly property color danger: "#E5534B"
    readonly property color paper: "#FFFFFF"
    readonly property color gridLine: "#554C9AFF"

    readonly property int radius: 5
    readonly property int spacing: 8
    readonly property int controlHeight: 30
    readonly property int fontSize: 12
    readonly property int smallFontSize: 11
    readonly property int titleFontSize: 16
}
