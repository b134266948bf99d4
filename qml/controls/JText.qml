import QtQuick

// Body text in the shared font and colour.
Text {
    color: Theme.toneD1
    font: Theme.descriptionText
    elide: Text.ElideRight
    verticalAlignment: Text.AlignVCenter
}
