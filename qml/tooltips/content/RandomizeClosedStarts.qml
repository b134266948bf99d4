import RivvelVantorUi

RichTooltipContent {
    heading: "Randomize Starts of Closed Paths"
    shortText: "Vary where closed shapes begin so <b>start marks don't stack</b> in one spot."
    paragraphs: [
        "A closed shape such as a circle or a rectangle can begin anywhere along its outline. Each one gets a different starting point, which scatters the small marks a pen leaves where it touches down instead of lining them up."
    ]
}
