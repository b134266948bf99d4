import RivvelVantorUi

RichTooltipContent {
    heading: "Eject at End"
    shortText: "Feed the finished page out through the rollers so you can tear it off."
    paragraphs: [
        "When the job is done the page is fed out through the rollers, instead of being rolled back to the load position.",
        "Off by default."
    ]
}
