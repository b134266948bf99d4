import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// The generation options of the preparation panel. Every control shows and
// writes one setting; the panel keeps no state of its own.
ScrollView {
    id: panel

    property JSettings settings: App.settings
    property PlotterConfigManager machine: App.plotterConfig
    property int featureLevel: FeatureLevel.current

    readonly property bool supportsCurves: machine !== null && machine.supportsCurves
    readonly property bool installsOnWorkSurface: machine !== null && machine.installHeightOnWorkSurface

    contentWidth: availableWidth
    clip: true

    component SectionTitle: Text {
        Layout.fillWidth: true
        Layout.topMargin: 8
        horizontalAlignment: Text.AlignHCenter
        font: Theme.sectionTitle
        color: Theme.toneD2
    }

    ColumnLayout {
        width: panel.availableWidth
        spacing: 12
        enabled: panel.settings !== null

        SectionTitle {
            text: "PATH PROCESSING OPTIONS"
        }

        GenerationToggle {
            settings: panel.settings
            settingName: "hiddenLineRemoval"
            Layout.fillWidth: true
            title: "Hidden Line Removal"
            tooltipId: "hidden-line-removal"
        }

        GenerationToggle {
            settings: panel.settings
            settingName: "connectNearbyEnds"
            Layout.fillWidth: true
            title: "Connect Nearby Ends"
            tooltipId: "connect-nearby-ends"
        }

        GenerationToggle {
            settings: panel.settings
            settingName: "randomizeClosedStarts"
            Layout.fillWidth: true
            title: "Randomize Starts of Closed Paths"
            tooltipId: "randomize-closed-starts"
        }

        GenerationChoice {
            settings: panel.settings
            settingName: "pathReorderMode"
            Layout.fillWidth: true
            title: "Path Reordering"
            tooltipId: "path-reordering"
            model: ["Off", "Optimize speed & quality", "Optimize speed only"]
        }

        // Hidden-line removal cuts paths apart, so their direction can't be
        // kept; the stored choice stays for when it is turned off.
        GenerationToggle {
            settings: panel.settings
            settingName: "keepOrientation"
            Layout.fillWidth: true
            title: "Preserve Path Orientation"
            tooltipId: "preserve-path-orientation"
            switchEnabled: panel.settings !== null && !panel.settings.hiddenLineRemoval
        }

        SectionTitle {
            text: "G-CODE GENERATION OPTIONS"
        }

        GenerationToggle {
            settings: panel.settings
            settingName: "groupByColor"
            Layout.fillWidth: true
            title: "Minimize Toolchanges"
            tooltipText: "Group Tools to minimize the number of\nTool changes during plotting. When disabled,\nretain the assigned order even if extra\nTool changes are required."
        }

        // Without curve support the switch shows off and leaves the stored
        // choice alone, so it comes back on a machine with curves.
        GenerationToggle {
            settings: panel.settings
            settingName: "useCurves"
            Layout.fillWidth: true
            title: "Use Curves"
            forcedOff: !panel.supportsCurves
            tooltipText: panel.supportsCurves ? "By default, G-Code curve commands will be used whenever appropriate.\nIf this is turned off, all curves will be broken down into G-Code line segments." : "This machine does not support G-Code curve commands, so curves are always\nbroken down into line segments."
        }

        GenerationToggle {
            settings: panel.settings
            settingName: "splitColorFiles"
            Layout.fillWidth: true
            title: "Split by Toolset"
            tooltipId: "split-by-toolset"
        }

        GenerationToggle {
            settings: panel.settings
            settingName: "splitCommands"
            Layout.fillWidth: true
            title: "Split Long Moves"
            tooltipText: "Splitting up long moves increases the plotter's responsiveness to a request to pause while plotting,\nbut may increase the size of generated G-Code files."
        }

        GenerationToggle {
            settings: panel.settings
            settingName: "noRapids"
            Layout.fillWidth: true
            title: "Disable Rapids"
            tooltipText: "By default, pen-up motions and tool lift use machine maximum Rapid speed (G0).\nTurn this option on to use the slower feedrate speeds (G1) for all motion."
        }

        GenerationToggle {
            settings: panel.settings
            settingName: "noRapidsZ"
            Layout.fillWidth: true
            title: "Disable Rapids in Z"
            tooltipText: "When enabled, Z-axis motion (pen lift/lower) uses slower feedrate speeds (G1) instead of rapid speed (G0).\nThis is automatically applied if 'Disable Rapids' above is enabled."
        }

        GenerationToggle {
            settings: panel.settings
            settingName: "paperIndexingEnabled"
            Layout.fillWidth: true
            visible: panel.machine !== null && panel.machine.feedsPaper
            title: "Index Paper at Start"
            tooltipId: "index-paper-at-start"
        }

        GenerationToggle {
            settings: panel.settings
            settingName: "endOfJobEject"
            Layout.fillWidth: true
            visible: panel.machine !== null && panel.machine.ejectsPaper
            title: "Eject at End"
            tooltipId: "eject-at-end"
        }

        GenerationToggle {
            settings: panel.settings
            settingName: "toolChangePauseBeforeInstall"
            Layout.fillWidth: true
            title: "Pause before lowering pen to install height"
            tooltipText: "When on, tool changes pause with the pen raised before it lowers to the install height. Resume to lower the pen and install the tool. Prevents pens from resting on the build surface (and leaking) while you get ready. Off by default."
        }

        GenerationChoice {
            settings: panel.settings
            settingName: "parkHeightSource"
            Layout.fillWidth: true
            visible: panel.machine !== null && panel.machine.parkSourceUserSelectable
            title: "Pen Parking Height"
            model: ["Pen-up travel", "Setup/Install"]
            tooltipText: panel.installsOnWorkSurface ? "Retract height used when a plot is paused with the pause button.\nKeep Pen-up travel for a safe park clear of the page. On this machine the pen is installed on the writing surface, so Setup/Install parks the pen on the page and may mark the paper.\nBrush tools always park at their travel height regardless of this setting." : "Retract height used when a plot is paused with the pause button.\nChoose Pen-up travel for a quick, low park; choose Setup/Install for extra clearance to re-setup a pen mid-pause.\nBrush tools always park at their travel height regardless of this setting."

            JParkHeightWarning {
                objectName: "parkHeightWarning"
                visible: panel.installsOnWorkSurface && panel.settings !== null && panel.settings.parkHeightSource === 1
            }
        }

        GenerationToggle {
            settings: panel.settings
            settingName: "penDebounce"
            Layout.fillWidth: true
            visible: panel.featureLevel >= FeatureLevel.Dev
            title: "Pen Debounce"
            tooltipText: "Adds a 0.1 s settle dwell after pen down and pen up\nto reduce bounce marks. Adds about 0.2 s per stroke;\ndisable to speed up dense drawings."
        }
    }
}
