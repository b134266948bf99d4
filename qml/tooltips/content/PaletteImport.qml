import RivvelVantorUi

RichTooltipContent {
    heading: "Import a Palette"
    shortText: "Add a palette from a JSON file to your user palettes."
    paragraphs: [
        "When a palette with the same ID is already there, you choose whether to replace it or to import a copy. Built-in palettes are never replaced."
    ]
}
