import RivvelVantorUi

RichTooltipContent {
    heading: "Preserve Path Orientation"
    shortText: "Prevent optimization from <b>reversing path directions</b>."
    paragraphs: [
        "Every path is drawn in the direction it has in the file. Nearby ends are joined only where the paths already run the same way.",
        "Not available while <b>Hidden Line Removal</b> is on."
    ]
}
