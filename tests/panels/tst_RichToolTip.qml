import QtQuick
import QtTest
import RivvelVantorUi

TestCase {
    id: testCase

    name: "RichToolTip"
    when: windowShown
    visible: true
    width: 600
    height: 400

    Component {
        id: markerComponent

        JRichToolTip {}
    }

    function test_contents_data() {
        return [
            {tag: "hidden-line-removal", heading: "Hidden Line Removal", shortText: "Remove strokes <b>hidden behind filled shapes</b> from the output."},
            {tag: "connect-nearby-ends", heading: "Connect Nearby Ends", shortText: "Connect path endpoints that are <b>close together</b>, reducing pen lifts."},
            {tag: "randomize-closed-starts", heading: "Randomize Starts of Closed Paths", shortText: "Vary where closed shapes begin so <b>start marks don't stack</b> in one spot."},
            {tag: "path-reordering", heading: "Path Reordering", shortText: ""},
            {tag: "preserve-path-orientation", heading: "Preserve Path Orientation", shortText: "Prevent optimization from <b>reversing path directions</b>."},
            {tag: "split-by-toolset", heading: "Split by Toolset", shortText: "Also write one G-Code file per color, layer, or group, plus the main file."},
            {tag: "index-paper-at-start", heading: "Index Paper at Start", shortText: "Feed paper back and forth to <b>seat it in the rollers</b> before writing."},
            {tag: "eject-at-end", heading: "Eject at End", shortText: "Feed the finished page out through the rollers so you can tear it off."}
        ];
    }

    function test_contents(data) {
        const marker = createTemporaryObject(markerComponent, testCase, {tooltipId: data.tag});
        verify(marker.visible);
        const content = marker.content;
        verify(content !== null);
        compare(content.heading, data.heading);
        compare(content.shortText, data.shortText);
        verify(content.paragraphs.length >= 1 && content.paragraphs.length <= 3);
        // Hovering shows the short text alone; without one the full text.
        compare(content.expanded, data.shortText === "");
        marker.showFull();
        verify(content.expanded);
        marker.popup.close();
        compare(content.expanded, data.shortText === "");
    }

    function test_reorderingListsTheFiveMethods() {
        const marker = createTemporaryObject(markerComponent, testCase, {tooltipId: "path-reordering"});
        const text = marker.content.paragraphs.join("\n");
        for (const method of ["Original file order (baseline)", "Greedy nearest-neighbor reordering",
                              "Greedy + 3-opt local refinement",
                              "Momentum-weighted greedy (reduces clustering in dense areas)",
                              "Momentum-weighted + 3-opt refinement"])
            verify(text.indexOf("<li>" + method + "</li>") >= 0, method);
    }

    function test_connectionErrorCodes() {
        const marker = createTemporaryObject(markerComponent, testCase, {tooltipId: "connection-error-codes"});
        verify(marker.visible);
        const content = marker.content;
        compare(content.preferredWidth, 420);
        compare(content.spacing, 12);
        compare(content.heading, "Connection Error Codes");
        compare(content.shortText, "A <b>RV-code</b> means the connection needs your attention before plotting.");
        compare(content.paragraphs.length, 4);
        compare(content.paragraphs[0], "This surface stays put for problems a quick toast can't cover. <b>RV-2xx</b> codes point to USB \u2014 <b>RV-203</b> means the port was set aside for this session. <b>RV-5xx</b> codes point to WiFi \u2014 <b>RV-503</b> means Vantor tried to reconnect, ran out of tries, and went Offline.");
        compare(content.paragraphs[1], "Fix what you can, then click <b>Try Again</b>. For a USB problem, work down this list:");
        compare(content.paragraphs[2], "<ol><li>Reseat the cable at both ends.</li><li>Confirm the machine is powered on.</li><li>Wait for it to finish booting and reach Idle.</li></ol>");
        compare(content.paragraphs[3], "Contacting support? Click <b>Copy Diagnostics</b> and paste the result into your message.");
        marker.showFull();
        compare(marker.popup.width, 420 + marker.popup.leftPadding + marker.popup.rightPadding);
        marker.popup.close();
    }

    function test_mergeFileNaming() {
        const marker = createTemporaryObject(markerComponent, testCase, {tooltipId: "merge-file-naming"});
        verify(marker.visible);
        const content = marker.content;
        compare(content.heading, "Merge File Naming");
        compare(content.shortText, "Choose how merged output files are named, when using a CSV file for data merge.");
        const text = content.paragraphs.join("\n");
        for (const choice of ["<b>Sequential: 1, 2, 3...</b>", "<b>Data row number</b>", "<b>First CSV column</b>",
                              "3, 6 and 9", "/ \\ : * ? \" &lt; &gt; |"])
            verify(text.indexOf(choice) >= 0, choice);
        marker.showFull();
        compare(marker.popup.width, 440 + marker.popup.leftPadding + marker.popup.rightPadding);
        marker.popup.close();
    }

    function test_unknownIdShowsNothing() {
        const marker = createTemporaryObject(markerComponent, testCase, {tooltipId: "no-such-tip"});
        verify(!marker.visible);
        compare(marker.content, null);
    }
}
