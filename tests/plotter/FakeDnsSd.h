#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <memory>

#include "plotter/DnsSd.h"

// A DNS-SD client driven by the test: it keeps the reply functions of the
// operations it started, so a test announces a service as the daemon would
// (browse, resolve, address lookup) without any daemon.
class FakeDnsSd : public rv::plotter::IDnsSd
{
public:
    struct State
    {
        int browseError = 0;  // the result a browse start gives
        int liveOperations = 0;
        std::function<void(const rv::plotter::DnsSdBrowseReply &)> browse;
        FailureHandler browseFailure;
        QHash<QString, std::function<void(const rv::plotter::DnsSdResolveReply &)>>
            resolves;  // by service name
        QHash<QString, std::function<void(const rv::plotter::DnsSdAddressReply &)>>
            lookups;  // by host target
        QList<quint32> lookupInterfaces;
    };

    explicit FakeDnsSd(std::shared_ptr<State> state)
        : m_state(std::move(state))
    { }

    Started browse(const QString &, std::function<void(const rv::plotter::DnsSdBrowseReply &)> onReply,
        FailureHandler onFailure) override
    {
        if (m_state->browseError != 0)
            return {nullptr, m_state->browseError};
        m_state->browse = std::move(onReply);
        m_state->browseFailure = std::move(onFailure);
        return {std::make_unique<Operation>(m_state), 0};
    }

    Started resolve(const rv::plotter::DnsSdBrowseReply &service,
        std::function<void(const rv::plotter::DnsSdResolveReply &)> onReply, FailureHandler) override
    {
        m_state->resolves.insert(service.serviceName, std::move(onReply));
        return {std::make_unique<Operation>(m_state), 0};
    }

    Started lookupIPv4(quint32 interfaceIndex, const QString &hostTarget,
        std::function<void(const rv::plotter::DnsSdAddressReply &)> onReply, FailureHandler) override
    {
        m_state->lookupInterfaces.append(interfaceIndex);
        m_state->lookups.insert(hostTarget, std::move(onReply));
        return {std::make_unique<Operation>(m_state), 0};
    }

    // A service of the host on interface 3, found, resolved and looked up;
    // an empty address gives an address reply that is not IPv4.
    static void announce(State &state, const QString &host, const QString &address, quint16 port)
    {
        const QString target = host + QStringLiteral(".local.");
        state.browse(rv::plotter::DnsSdBrowseReply {rv::plotter::IDnsSd::kFlagAdd, 3, 0, host,
            QStringLiteral("_http._tcp."), QStringLiteral("local.")});
        state.resolves.value(host)(
            rv::plotter::DnsSdResolveReply {3, 0, host + QStringLiteral("._http._tcp.local."), target, port});
        rv::plotter::DnsSdAddressReply reply {0, target, std::nullopt};
        if (!address.isEmpty())
            reply.ipv4 = QHostAddress(address).toIPv4Address();
        state.lookups.value(target)(reply);
    }

private:
    class Operation : public rv::plotter::DnsSdOperation
    {
    public:
        explicit Operation(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {
            ++m_state->liveOperations;
        }
        ~Operation() override { --m_state->liveOperations; }

    private:
        std::shared_ptr<State> m_state;
    };

    std::shared_ptr<State> m_state;
};
