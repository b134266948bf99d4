#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

#include "plotter/IPlotterDiscovery.h"
#include "plotter/LinkTuning.h"
#include "plotter/PlotterHttpAdmission.h"

class QNetworkReply;
class QUrl;

namespace rv::plotter {

class INetworkAccessor;
class LinkSettings;

// Whether the saved Wi-Fi plotter answers: one GET in flight or waiting at
// the HTTP gate at a time, with its own time-out, and a host-name lookup
// when the saved address refuses.
class WifiProbe : public QObject
{
    Q_OBJECT

public:
    // The link manager's reachability states, in its order.
    enum class State { Idle = 0, Probing, Available, Unavailable, Unreachable, NotYetUp, OffNetwork };

    WifiProbe(const LinkSettings &settings, INetworkAccessor *accessor,
        std::shared_ptr<PlotterHttpAdmission> admission, QObject *parent = nullptr);
    ~WifiProbe() override;

    void setTuning(const LinkTuning &tuning);
    // Where the host-name lookup asks; none until the shell hands it over.
    IPlotterDiscovery *discovery() const { return m_discovery; }
    void setDiscovery(IPlotterDiscovery *discovery) { m_discovery = discovery; }

    State state() const { return m_state; }
    // Announces the state; Available also tells the link.
    void setState(State state);
    // Announces the state only.
    void setStateDirect(State state);
    // quiet: the state stays as it is while the GET runs.
    void probe(bool quiet);
    // Forgets the probe in flight or waiting; its answer, if any, is ignored.
    void abandon();
    // The host-name lookup may be tried again.
    void allowDnsSdFallback() { m_dnsSdFallbackTried = false; }

Q_SIGNALS:
    void stateChanged(rv::plotter::WifiProbe::State state);
    // The plotter answers again: the link may leave Offline.
    void becameAvailable();
    void addressSuggested(const QString &address);

private:
    void onAdmitted(AdmissionOutcome outcome, AdmissionGrant grant, const QUrl &url, quint64 generation);
    void onFinished();
    void startDnsSdFallback();
    void resolvePlotterHostname(const QString &hostname, bool stockRetry);

    const LinkSettings &m_settings;
    QPointer<IPlotterDiscovery> m_discovery;
    INetworkAccessor *m_accessor;
    std::shared_ptr<PlotterHttpAdmission> m_admission;
    LinkTuning m_tuning;

    State m_state = State::Idle;
    QPointer<QNetworkReply> m_reply;
    AdmissionGrant m_grant;
    AdmissionTicket m_ticket;
    quint64 m_generation = 0;
    bool m_waiting = false;
    bool m_dnsSdFallbackTried = false;
    QTimer m_timeoutTimer;
};

}  // namespace rv::plotter
