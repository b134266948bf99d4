#pragma once

#include <QString>

namespace rv {

// The part before the first "; " (all of it without one); longer than
// maxChars, its first maxChars - 1 characters and an ellipsis.
QString firstMessageClipped(const QString &text, int maxChars);

// A render error that names a problem of the merge data rather than of the
// document: such a failure blocks generation instead of being reported.
bool isMergeDataError(const QString &text);

}  // namespace rv
