#pragma once

#include <QDateTime>
#include <QString>

namespace rv::app {

// Merge payloads are handed to their receivers as files and never deleted by
// the sender; the start-up sweep removes them after a day.
inline constexpr qint64 kMergeTempMaxAgeMs = 86'400'000;

// True for a "rivvel-merge-…-<ms>.csv" or "rivvel-template-…-<ms>.svg" name
// whose stamp (between the last "-" and the last ".") is more than
// `maxAgeMs` before `now`. Unreadable and future stamps are kept.
bool isStaleMergeTempFile(const QString &fileName, const QDateTime &now, qint64 maxAgeMs);

// Removes the stale merge files in `folder` (at start-up: privateTempFolder(),
// where the handler writes them); a file that cannot be removed is logged and
// skipped.
void sweepStaleMergeTempFiles(const QString &folder);

}  // namespace rv::app
