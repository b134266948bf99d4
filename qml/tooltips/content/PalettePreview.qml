import RivvelVantorUi

RichTooltipContent {
    heading: "About Palettes"
    shortText: "A map of the numbered wells on the machine bed. Each location shows the color of the tool that refills there."
    paragraphs: [
        "A palette stores where its wells are, not what is in them. The colors come from the tools of the current toolset that refill at each well; a round marker shows a well used for water (priming, washing or dipping around a refill)."
    ]
}
