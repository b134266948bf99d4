import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: root

    title: "Rivvel Vantor"
    width: 1280
    height: 800
    minimumWidth: 800
    minimumHeight: 600
    visible: true
}
