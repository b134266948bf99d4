import QtQuick
import QtQuick.Layouts

// The lint check's planted faults: an unused import (Layouts), a type no
// import brings, a singleton of the application's module without its
// import, and a name taken from an enclosing scope without declaring it
// (StandardKey, of the exception list, passes).
Item {
    PlantedUnknownPanel {}
    width: LocalPath.toLocal("file:///tmp").length
    height: plantedEnclosingHeight
    visible: StandardKey.Close !== 0
}
