import RivvelVantorUi

RichTooltipContent {
    heading: "Show Machine Control Tab"
    shortText: "Drive the plotter <b>directly over USB or WiFi</b> from Vantor."
    paragraphs: [
        "The Control tab connects to the plotter, shows its state, starts, pauses and stops plots, and lists the files on its microSD card and the plotting queue.",
        "Without it, save the G-Code and run it from the plotter's microSD card."
    ]
}
