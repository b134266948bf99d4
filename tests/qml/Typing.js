// Replaces the text of a focused field the way a user does and confirms it.
.pragma library

function typeInto(testCase, field, text) {
    field.forceActiveFocus()
    field.selectAll()
    testCase.keyClick(Qt.Key_Delete)
    for (const ch of text)
        testCase.keyClick(ch)
    testCase.keyClick(Qt.Key_Return)
}
