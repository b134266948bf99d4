import RivvelVantorUi

// Behind the connection error banner: what an RV-code means and what to do.
RichTooltipContent {
    preferredWidth: 420
    spacing: 12
    heading: "Connection Error Codes"
    shortText: "A <b>RV-code</b> means the connection needs your attention before plotting."
    paragraphs: [
        "This surface stays put for problems a quick toast can't cover. <b>RV-2xx</b> codes point to USB — <b>RV-203</b> means the port was set aside for this session. <b>RV-5xx</b> codes point to WiFi — <b>RV-503</b> means Vantor tried to reconnect, ran out of tries, and went Offline.",
        "Fix what you can, then click <b>Try Again</b>. For a USB problem, work down this list:",
        "<ol><li>Reseat the cable at both ends.</li><li>Confirm the machine is powered on.</li><li>Wait for it to finish booting and reach Idle.</li></ol>",
        "Contacting support? Click <b>Copy Diagnostics</b> and paste the result into your message."
    ]
}
