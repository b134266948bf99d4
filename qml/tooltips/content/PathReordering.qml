import RivvelVantorUi

RichTooltipContent {
    heading: "Path Reordering"
    paragraphs: [
        "Changes the order in which paths are drawn to cut down the travel with the pen up.",
        "<b>Off</b> keeps the order of the file. <b>Optimize speed &amp; quality</b> tries several methods and, among results that are about equally fast, prefers the one that spreads the drawing most evenly over the page. <b>Optimize speed only</b> takes the result with the least pen-up travel.",
        "The methods compared:<ol><li>Original file order (baseline)</li><li>Greedy nearest-neighbor reordering</li><li>Greedy + 3-opt local refinement</li><li>Momentum-weighted greedy (reduces clustering in dense areas)</li><li>Momentum-weighted + 3-opt refinement</li></ol>"
    ]
}
