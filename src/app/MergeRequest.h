#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "text_engine/CsvTable.h"

namespace rv::app {

// Decoded CSV and decoded template are each held to the CSV reader's own file limit.
inline constexpr qint64 kMergePayloadLimit = text_engine::kCsvFileByteLimit;

// A "rivvel://merge?data=…" request: a CSV payload, optionally a template SVG
// and paper settings, handed on unchanged to the job queue.
struct MergeRequest
{
    enum Kind : int { Nothing = 0, CsvOnly = 1, Package = 2 };
    enum Error : int { NoError = 0, NotMergeUrl = 1, NotCsv = 2, CsvTooLarge = 3 };

    int kind = Nothing;
    int error = NoError;  // meaningful only when kind is Nothing
    QByteArray csv;
    QByteArray templateSvg;  // empty when absent or dropped
    double paperW = 0;  // 0: not given
    double paperH = 0;
    double marginTop = -1;  // -1: not given
    double marginRight = -1;
    double marginBottom = -1;
    double marginLeft = -1;
    bool autoProcess = false;
    bool templateTooLarge = false;  // a template was given but dropped for its size
    QString requestedFont;
    QString jobName;
};

MergeRequest parseMergeRequest(const QUrl &url, qint64 maxBytes);

}  // namespace rv::app
