import RivvelVantorUi

RichTooltipContent {
    heading: "Duplicate a Palette"
    shortText: "Copy this palette into your user palettes so you can rename and edit the copy."
    paragraphs: [
        "Default palettes can't be changed. Right-click one and choose Duplicate: the copy appears under User Palettes with its own name, and tools can refill from it like from any other palette."
    ]
}
