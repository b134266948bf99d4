import RivvelVantorUi

RichTooltipContent {
    heading: "Verify Upload Checksum"
    shortText: "Check that an uploaded file <b>arrived unchanged</b> on the plotter."
    paragraphs: [
        "After an upload the plotter's copy is compared with the file that was sent. A mismatch fails the upload instead of plotting a damaged file.",
        "Verifying takes a little longer; firmware that can't verify skips the check."
    ]
}
