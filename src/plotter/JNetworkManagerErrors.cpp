// The link's connection-error members: ConnectionErrorReport keeps the
// report, the link hands it on and relays its signals as its own.
#include "plotter/ConnectionErrorReport.h"
#include "plotter/ControllerFileUpload.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JNetworkManagerPrivate.h"
#include "plotter/SettingsReadBack.h"
#include "plotter/WifiProvisioning.h"
#include "plotter/WifiUpload.h"

namespace rv::plotter {

void JNetworkManager::relayConnectionErrors()
{
    connect(d->errors.get(), &ConnectionErrorReport::changed, this, &JNetworkManager::connectionErrorChanged);
    connect(
        d->errors.get(), &ConnectionErrorReport::occurred, this, &JNetworkManager::connectionErrorOccurred);
}

void JNetworkManager::setDiagnostics(ILinkDiagnostics *diagnostics)
{
    d->diagnostics.setDiagnostics(diagnostics);
    d->errors->setDiagnostics(diagnostics);
}

void JNetworkManager::Private::setClock(std::function<qint64()> nowMs)
{
    clock.set(nowMs);
    errors->setClock(std::move(nowMs));
}

void JNetworkManager::reportConnectionError(int code, const QString &detail, const QString &transport)
{
    d->errors->report(code, detail, transport);
}

int JNetworkManager::lastConnectionErrorCode() const
{
    return d->errors->lastCode();
}

QString JNetworkManager::lastConnectionErrorDetail() const
{
    return d->errors->lastDetail();
}

QString JNetworkManager::lastConnectionErrorSummary() const
{
    return d->errors->lastSummary();
}

bool JNetworkManager::connectionErrorNeedsAttention() const
{
    return d->errors->needsAttention();
}

QString JNetworkManager::connectionDiagnosticsText() const
{
    return d->errors->diagnosticsText();
}

}  // namespace rv::plotter
