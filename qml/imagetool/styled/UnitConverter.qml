pragma Singleton
import QtQuick

// Lengths are stored in millimetres and shown in the window's display unit.
QtObject {
    property string units: "in"
    readonly property real mmPerInch: 25.4

    function toDisplay(mm) {
        return units === "in" ? mm / mmPerInch : mm
    }
    function toMM(value) {
        return units === "in" ? value * mmPerInch : value
    }
    function format(mm, decimals) {
        const places = decimals !== undefined ? decimals : (units === "in" ? 3 : 1)
        return toDisplay(mm).toFixed(places) + " " + units
    }
}
