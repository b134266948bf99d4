#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>

namespace rv::plotter {

// One card file name that a queued job holds, so an upload may not replace
// it. A job's own upload is checked with its id and is not refused by its
// own reservation.
struct SdReservation
{
    enum class Hold : qint32 {
        InUse = 0,  // the job is uploading or plotting the file
        Reserved = 1,  // the job waits with it, will upload under it, or asks to replace it
    };

    QString fileName;
    QUuid jobId;
    Hold hold = Hold::Reserved;
    bool plotting = false;  // only for InUse records whose job is plotting

    friend bool operator==(const SdReservation &, const SdReservation &) = default;
};

// The job queue's reservations, asked with the id of the job whose own upload
// is being checked (null for uploads that are not queue jobs).
using SdReservationSource = std::function<QList<SdReservation>(const QUuid &excludeJobId)>;

}  // namespace rv::plotter
