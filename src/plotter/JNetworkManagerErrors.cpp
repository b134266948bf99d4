// The link's connection-error members: ConnectionErrorReport keeps the
// report, the link hands it on and relays its signals as its own.
#include "plotter/ConnectionErrorReport.h"
#include "plotter/ControllerFileUpload.h"
#include "plotter/JNetworkManager.h"
#include "plotter/SettingsReadBack.h"
#include "plotter/WifiProvisioning.h"
#include "plotter/WifiUpload.h"

void JNetworkManager::relayConnectionErrors()
{
    connect(m_errors.get(), &rvsvg::ConnectionErrorReport::changed, this,
        &JNetworkManager::connectionErrorChanged);
    connect(m_errors.get(), &rvsvg::ConnectionErrorReport::occurred, this,
        &JNetworkManager::connectionErrorOccurred);
}

void JNetworkManager::setDiagnostics(rvsvg::ILinkDiagnostics *diagnostics)
{
    m_diagnostics = diagnostics;
    m_errors->setDiagnostics(diagnostics);
    m_provisioning->setDiagnostics(diagnostics);
    m_readBack->setDiagnostics(diagnostics);
    m_wifiUpload->setDiagnostics(diagnostics);
    m_controllerFiles->setDiagnostics(diagnostics);
}

void JNetworkManager::setClock(std::function<qint64()> nowMs)
{
    m_nowMs = nowMs;
    m_errors->setClock(std::move(nowMs));
}

void JNetworkManager::reportConnectionError(int code, const QString &detail, const QString &transport)
{
    m_errors->report(code, detail, transport);
}

int JNetworkManager::lastConnectionErrorCode() const
{
    return m_errors->lastCode();
}

QString JNetworkManager::lastConnectionErrorDetail() const
{
    return m_errors->lastDetail();
}

QString JNetworkManager::lastConnectionErrorSummary() const
{
    return m_errors->lastSummary();
}

bool JNetworkManager::connectionErrorNeedsAttention() const
{
    return m_errors->needsAttention();
}

QString JNetworkManager::connectionDiagnosticsText() const
{
    return m_errors->diagnosticsText();
}
