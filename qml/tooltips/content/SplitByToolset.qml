import RivvelVantorUi

RichTooltipContent {
    heading: "Split by Toolset"
    shortText: "Also write one G-Code file per color, layer, or group, plus the main file."
    paragraphs: [
        "The complete program is written as usual. Beside it, a folder next to that file receives one more file for each color, layer or group, as chosen in the tool settings, so each part can be run on its own."
    ]
}
