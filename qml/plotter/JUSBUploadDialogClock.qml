import QtQuick

// How long the upload has waited in one state: ticks while `running`, and
// stops with `timedOut` once the elapsed time reaches `timeoutMs`.
Item {
    id: clock

    property bool running: false
    property int tickMs: 500
    property int timeoutMs: 10000
    property int elapsedMs: 0
    property bool timedOut: false

    function restart() {
        elapsedMs = 0
        timedOut = false
    }

    visible: false

    Timer {
        interval: clock.tickMs
        repeat: true
        running: clock.running && !clock.timedOut
        onTriggered: {
            clock.elapsedMs += 500
            if (clock.elapsedMs >= clock.timeoutMs)
                clock.timedOut = true
        }
    }
}
