import QtQuick
import RivvelVantor

// A real change of machine (not its first selection, nor the selector's
// repeat of the same one) brings that machine's paper size, when it names
// one, as an undoable edit, and its material and palette offsets. The
// machine's notice of a margin it clamped becomes the window's toast.
Item {
    id: defaults

    // The window whose toasts the machine's notices become.
    required property var window

    // The machine whose defaults are in place; set once, not bound.
    property int paperDefaultsMachine: -1

    Component.onCompleted: {
        if (App.plotterConfig)
            paperDefaultsMachine = App.plotterConfig.machineType
    }

    function applyMachinePaperDefaults() {
        const machine = App.plotterConfig
        if (machine.machineType === paperDefaultsMachine)
            return
        paperDefaultsMachine = machine.machineType
        if (machine.useDefaultPaperSize && machine.defaultPaperWidth > 0 && machine.defaultPaperHeight > 0
                && App.layoutEdits) {
            App.layoutEdits.paperXuser = machine.defaultPaperWidth
            App.layoutEdits.paperYuser = machine.defaultPaperHeight
        }
        App.settings.xMaterialOffset = machine.useMaterialOffsets ? machine.defaultXMaterialOffset : 0
        App.settings.yMaterialOffset = machine.useMaterialOffsets ? machine.defaultYMaterialOffset : 0
        App.settings.paletteXoffset = machine.defaultPaletteXOffset
        App.settings.paletteYoffset = machine.defaultPaletteYOffset
    }

    Connections {
        target: App.plotterConfig
        function onMachineTypeChanged() {
            defaults.applyMachinePaperDefaults()
        }
        function onLinkedMarginClamped(message) {
            defaults.window.showToast(message)
        }
    }
}
