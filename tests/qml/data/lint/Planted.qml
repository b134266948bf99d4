import QtQuick
import QtQuick.Layouts

// The lint check's planted faults: an unused import (Layouts), a type no
// import brings, and a singleton of the application's module without its
// import.
Item {
    PlantedUnknownPanel {}
    width: LocalPath.toLocal("file:///tmp").length
}
