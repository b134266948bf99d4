import RivvelVantorUi

RichTooltipContent {
    heading: "Connect Nearby Ends"
    shortText: "Connect path endpoints that are <b>close together</b>, reducing pen lifts."
    paragraphs: [
        "When one path ends close to where another begins, the two are drawn as one stroke without lifting the pen.",
        "To join two paths, one of them may be drawn in reverse, unless <b>Preserve Path Orientation</b> is on."
    ]
}
