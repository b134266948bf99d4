#pragma once

class QQmlEngine;
class QUrl;

namespace rv::app {

// Qt's built-in file dialog (the one Linux gets without a native dialog)
// lays a file's size and date out in a row as wide as its filter box, so on
// a narrow box they are drawn over each other ("4.00 KiB18 Dec"). This
// points the engine at our own row, controls/JFileDialogRow.qml beside
// `mainQml`, in place of Qt's. Without that Qt file nothing changes.
void installFileDialogRows(QQmlEngine &engine, const QUrl &mainQml);

}  // namespace rv::app
