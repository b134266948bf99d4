#pragma once

#include <QMetaObject>
#include <QString>

#include <functional>

#include "plotter/MachineState.h"

class QObject;

namespace rv::plotter {

class sdFilesModel;
class SdOperationOwner;

// The card listing of the plotter link as a card operation waits for it: a
// refresh and the model it fills.
class SdListingSource
{
public:
    using RefreshHandler = std::function<void(quint64 refreshId, bool ok)>;

    virtual ~SdListingSource() = default;

    // A refresh identifier, never 0; its end is announced to the refresh handlers.
    virtual quint64 requestFileListRefresh() = 0;
    // Connects handler, in context, to the link's end-of-refresh signal.
    virtual QMetaObject::Connection connectFilelistCompletedFor(QObject *context, RefreshHandler handler) = 0;
    virtual sdFilesModel *filemodel() const = 0;
    virtual QString refreshBlockedReason() const = 0;
};

// What the card operations (delete batch, upload preflight, plot-start
// reconciler) need of the plotter link. The link manager implements it beside
// its other small interfaces.
class SdCardLink : public SdListingSource
{
public:
    using DeleteDone = std::function<void(bool ok, const QString &detail)>;

    virtual SdOperationOwner &sdOperationOwner() = 0;
    // Deletes one card path; done runs exactly once, always later from the event loop.
    virtual void deleteSdPath(const QString &path, bool isDir, DeleteDone done) = 0;
    virtual void requestMachineStatQuery() = 0;
    virtual MachineState machineState() const = 0;
    virtual QString machineStateText() const = 0;
    // The card field of the last status report.
    virtual QString lastStatusSdField() const = 0;
};

}  // namespace rv::plotter
