import RivvelVantorUi

// Beside the merge naming choice: how merged output files get their names.
RichTooltipContent {
    preferredWidth: 440
    heading: "Merge File Naming"
    shortText: "Choose how merged output files are named, when using a CSV file for data merge."
    paragraphs: [
        "Each file's name is the document's name, an underscore and a suffix. The choice sets the suffix:",
        "<ul><li><b>Sequential: 1, 2, 3...</b> numbers the files in output order, whichever CSV rows they use.</li><li><b>Data row number</b> uses the first CSV row each document takes: a sheet of three envelopes merged from row 3 onward gives the suffixes 3, 6 and 9.</li><li><b>First CSV column</b> uses each row's value in the first column. Every value must be a valid file name, unique in the file, without the characters / \\ : * ? \" &lt; &gt; |</li></ul>",
        "A document without merge fields takes nothing from the CSV and is saved as one file."
    ]
}
