#pragma once

#include <QString>
#include <QStringList>

namespace rv::document {

// The part before the first "; " (all of it without one); longer than
// maxChars, its first maxChars - 1 characters and an ellipsis.
QString firstMessageClipped(const QString &text, int maxChars);

// A render error that names a problem of the merge data rather than of the
// document: such a failure blocks generation instead of being reported.
bool isMergeDataError(const QString &text);

// The first sentence of a CSV problem, with its period; "CSV file could not
// be loaded" when there is no text.
QString csvErrorSummary(const QString &text);

// The text shown for merge fields the CSV has no column for; empty for none.
QString missingFieldsMessage(const QStringList &fields);

// The CSV problem as the user reads it; never empty.
QString csvLoadErrorMessage(const QString &text);

}  // namespace rv::document
