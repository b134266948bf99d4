import QtQuick
import RivvelVantorUi

// How the pen lands and lifts: Z over the steps of the pen-down move (left)
// and the pen-up move (right). Slow segments are drawn orange, fast ones
// blue; the dashed line is where the pen meets the paper.
Canvas {
    id: plot

    // A Z profile readout: "indeterminate", "contact", "down", "up", "fastFeed".
    property var readout: null
    readonly property bool drawable: readout !== null && readout !== undefined && !readout.indeterminate

    function zRange() {
        let low = readout.contact, high = readout.contact;
        for (const segment of readout.down.concat(readout.up)) {
            low = Math.min(low, segment.from, segment.to);
            high = Math.max(high, segment.from, segment.to);
        }
        return {"low": low, "high": high > low ? high : low + 1};
    }

    function drawMove(ctx, segments, left, width, range) {
        const yOf = z => height - 16 - (z - range.low) / (range.high - range.low) * (height - 24);
        const step = width / Math.max(1, segments.length);
        segments.forEach((segment, i) => {
            ctx.strokeStyle = segment.feed < readout.fastFeed ? Theme.toneTangerine : Theme.toneBlue;
            ctx.beginPath();
            ctx.moveTo(left + i * step, yOf(segment.from));
            ctx.lineTo(left + (i + 1) * step, yOf(segment.to));
            ctx.stroke();
        });
        ctx.setLineDash([4, 4]);
        ctx.strokeStyle = Theme.toneD3;
        ctx.beginPath();
        ctx.moveTo(left, yOf(readout.contact));
        ctx.lineTo(left + width, yOf(readout.contact));
        ctx.stroke();
        ctx.setLineDash([]);
    }

    onReadoutChanged: requestPaint()
    onWidthChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        if (!drawable)
            return;
        ctx.lineWidth = 2;
        const range = zRange();
        const half = (width - 12) / 2;
        drawMove(ctx, readout.down, 0, half, range);
        drawMove(ctx, readout.up, half + 12, half, range);
    }

    JText {
        anchors.centerIn: parent
        visible: !plot.drawable
        text: "No landing profile: some values differ between the tools, or the Z feed is 0."
        color: Theme.toneD3
    }
    JText {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        visible: plot.drawable
        text: "Pen down"
        font.pixelSize: 11
    }
    JText {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: plot.drawable
        text: "Pen up"
        font.pixelSize: 11
    }
}
