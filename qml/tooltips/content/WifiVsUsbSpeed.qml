import RivvelVantorUi

// Behind the transport tip at the end of the setup wizard.
RichTooltipContent {
    heading: "WiFi or USB?"
    shortText: "WiFi uploads are <b>slower than USB</b> for large files."
    paragraphs: [
        "Small and medium files upload comfortably over WiFi. A large file with many strokes can take several minutes over WiFi, where the USB cable takes a fraction of that time.",
        "Both links stay available: choose the transport in the upload menu whenever you like."
    ]
}
