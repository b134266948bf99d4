#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

#include "plotter/LinkTuning.h"
#include "plotter/PlotterHttpAdmission.h"

class QNetworkReply;
class QUrl;

namespace rv::plotter {

class INetworkAccessor;
class IPlotterDiscovery;

// Whether the saved Wi-Fi plotter answers: one GET in flight or waiting at
// the HTTP gate at a time, with its own time-out, and a host-name lookup
// when the saved address refuses.
class WifiProbe : public QObject
{
    Q_OBJECT

public:
    // The link manager's reachability states, in its order.
    enum class State { Idle = 0, Probing, Available, Unavailable, Unreachable, NotYetUp, OffNetwork };

    // What the probe reads of the link and tells it.
    class Link
    {
    public:
        virtual ~Link() = default;
        // No settings store yet: nothing to probe.
        virtual bool hasSettings() const = 0;
        virtual bool wifiConfigured() const = 0;
        virtual QString plotterAddress() const = 0;
        virtual QString savedHostname() const = 0;
        virtual IPlotterDiscovery *discovery() const = 0;
        virtual void stateChanged(State state) = 0;
        // The plotter answers again: the link may leave Offline.
        virtual void becameAvailable() = 0;
        virtual void addressSuggested(const QString &address) = 0;
    };

    WifiProbe(std::unique_ptr<Link> link, INetworkAccessor *accessor,
        std::shared_ptr<PlotterHttpAdmission> admission, QObject *parent = nullptr);
    ~WifiProbe() override;

    void setTuning(const LinkTuning &tuning);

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

private:
    void onAdmitted(AdmissionOutcome outcome, AdmissionGrant grant, const QUrl &url, quint64 generation);
    void onFinished();
    void startDnsSdFallback();
    void resolvePlotterHostname(const QString &hostname, bool stockRetry);

    const std::unique_ptr<Link> m_link;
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
