import RivvelVantorUi

RichTooltipContent {
    heading: "Hidden Line Removal"
    shortText: "Remove strokes <b>hidden behind filled shapes</b> from the output."
    paragraphs: [
        "Parts of a stroke that lie behind a filled region drawn above them are cut away, so the pen draws only what you see in the preview.",
        "Cutting splits paths into pieces whose direction can't be kept, so while this is on <b>Preserve Path Orientation</b> stays off."
    ]
}
