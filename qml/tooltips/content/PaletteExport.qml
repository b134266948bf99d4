import RivvelVantorUi

RichTooltipContent {
    heading: "Export a Palette"
    shortText: "Save the selected palette as a JSON file."
    paragraphs: [
        "The file holds the palette's name, size and well positions, so it can be imported on another computer."
    ]
}
