import QtQuick
import QtQuick.Layouts

// The lint check's planted faults: an unused import (Layouts), a type no
// import brings, a singleton of the application's module without its
// import, a name taken from an enclosing scope without declaring it
// (StandardKey, of the exception list, passes), a binding to a property the
// item doesn't have and a handler of a signal it doesn't send.
Item {
    PlantedUnknownPanel {}
    width: LocalPath.toLocal("file:///tmp").length
    height: plantedEnclosingHeight
    visible: StandardKey.Close !== 0
    plantedMissingProperty: 1
    onPlantedMissingSignal: {}
}
