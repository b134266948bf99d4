import RivvelVantorUi

RichTooltipContent {
    heading: "Index Paper at Start"
    shortText: "Feed paper back and forth to <b>seat it in the rollers</b> before writing."
    paragraphs: [
        "Before writing, the machine feeds the paper forward and back again so the sheet settles evenly in the rollers.",
        "Off by default."
    ]
}
