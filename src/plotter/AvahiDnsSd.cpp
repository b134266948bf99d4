// The system DNS-SD client through avahi's DNS-SD compatible interface.
// Each operation is serviced through its socket and a read notifier on the
// caller's thread.

#include "plotter/DnsSd.h"

#include <QSocketNotifier>
#include <QtEndian>

#include <dns_sd.h>

namespace rv::plotter {

namespace {

// One DNS-SD operation with its socket notifier. The reply functions get the
// operation as their context.
template <typename Reply> class AvahiOperation : public DnsSdOperation
{
public:
    AvahiOperation(std::function<void(const Reply &)> onReply, IDnsSd::FailureHandler onFailure)
        : m_onReply(std::move(onReply))
        , m_onFailure(std::move(onFailure))
    { }

    ~AvahiOperation() override { release(); }

    DNSServiceRef *refOut() { return &m_ref; }

    void startNotifier()
    {
        m_notifier = std::make_unique<QSocketNotifier>(DNSServiceRefSockFD(m_ref), QSocketNotifier::Read);
        QObject::connect(
            m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { process(); });
    }

    void deliver(const Reply &reply) { m_onReply(reply); }

private:
    // A failed processing means the daemon is gone and the socket may stay
    // readable: the operation is released at once so nothing spins on it.
    void process()
    {
        const DNSServiceErrorType error = DNSServiceProcessResult(m_ref);
        if (error == kDNSServiceErr_NoError)
            return;
        release();
        // Last: the handler may destroy this operation.
        if (m_onFailure)
            m_onFailure(error);
    }

    void release()
    {
        if (m_notifier) {
            m_notifier->setEnabled(false);
            m_notifier.reset();
        }
        if (m_ref) {
            DNSServiceRefDeallocate(m_ref);
            m_ref = nullptr;
        }
    }

    DNSServiceRef m_ref = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void(const Reply &)> m_onReply;
    IDnsSd::FailureHandler m_onFailure;
};

using BrowseOperation = AvahiOperation<DnsSdBrowseReply>;
using ResolveOperation = AvahiOperation<DnsSdResolveReply>;
using AddressOperation = AvahiOperation<DnsSdAddressReply>;

void DNSSD_API browseReply(DNSServiceRef, DNSServiceFlags flags, uint32_t interfaceIndex,
    DNSServiceErrorType error, const char *serviceName, const char *serviceType, const char *domain,
    void *context)
{
    static_cast<BrowseOperation *>(context)->deliver(DnsSdBrowseReply {flags, interfaceIndex, error,
        QString::fromUtf8(serviceName), QString::fromUtf8(serviceType), QString::fromUtf8(domain)});
}

void DNSSD_API resolveReply(DNSServiceRef, DNSServiceFlags, uint32_t interfaceIndex,
    DNSServiceErrorType error, const char *fullName, const char *hostTarget, uint16_t portNetworkOrder,
    uint16_t, const unsigned char *, void *context)
{
    static_cast<ResolveOperation *>(context)->deliver(DnsSdResolveReply {interfaceIndex, error,
        QString::fromUtf8(fullName), QString::fromUtf8(hostTarget), qFromBigEndian(portNetworkOrder)});
}

void DNSSD_API addressReply(DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType error,
    const char *fullName, uint16_t rrType, uint16_t rrClass, uint16_t rdLength, const void *rdata, uint32_t,
    void *context)
{
    DnsSdAddressReply reply {error, QString::fromUtf8(fullName), std::nullopt};
    if (error == kDNSServiceErr_NoError && rrType == kDNSServiceType_A && rrClass == kDNSServiceClass_IN
        && rdLength == 4 && rdata)
        reply.ipv4 = qFromBigEndian<quint32>(rdata);
    static_cast<AddressOperation *>(context)->deliver(reply);
}

template <typename Operation> IDnsSd::Started finishStart(std::unique_ptr<Operation> operation, int error)
{
    // Without a reachable avahi-daemon the compatibility layer can only say
    // "unknown": it has no client to give a better answer.
    if (error != kDNSServiceErr_NoError)
        return {nullptr, error, error == kDNSServiceErr_Unknown};
    operation->startNotifier();
    return {std::move(operation), 0};
}

class AvahiDnsSd : public IDnsSd
{
public:
    Started browse(const QString &serviceType, std::function<void(const DnsSdBrowseReply &)> onReply,
        FailureHandler onFailure) override
    {
        auto operation = std::make_unique<BrowseOperation>(std::move(onReply), std::move(onFailure));
        const QByteArray type = serviceType.toUtf8();
        const int error = DNSServiceBrowse(
            operation->refOut(), 0, 0, type.constData(), nullptr, browseReply, operation.get());
        return finishStart(std::move(operation), error);
    }

    Started resolve(const DnsSdBrowseReply &service, std::function<void(const DnsSdResolveReply &)> onReply,
        FailureHandler onFailure) override
    {
        auto operation = std::make_unique<ResolveOperation>(std::move(onReply), std::move(onFailure));
        const QByteArray name = service.serviceName.toUtf8();
        const QByteArray type = service.serviceType.toUtf8();
        const QByteArray domain = service.domain.toUtf8();
        const int error = DNSServiceResolve(operation->refOut(), 0, service.interfaceIndex, name.constData(),
            type.constData(), domain.constData(), resolveReply, operation.get());
        return finishStart(std::move(operation), error);
    }

    // The compatibility layer has no DNSServiceGetAddrInfo; an A record query
    // on the resolve's interface gives the same IPv4 answers. Its replies name
    // the host without the trailing dot the resolve gave it: they are reported
    // under the name asked for, as an address lookup reports them.
    Started lookupIPv4(quint32 interfaceIndex, const QString &hostTarget,
        std::function<void(const DnsSdAddressReply &)> onReply, FailureHandler onFailure) override
    {
        auto named = [hostTarget, onReply = std::move(onReply)](DnsSdAddressReply reply) {
            reply.hostName = hostTarget;
            onReply(reply);
        };
        auto operation = std::make_unique<AddressOperation>(std::move(named), std::move(onFailure));
        const QByteArray host = hostTarget.toUtf8();
        const int error = DNSServiceQueryRecord(operation->refOut(), 0, interfaceIndex, host.constData(),
            kDNSServiceType_A, kDNSServiceClass_IN, addressReply, operation.get());
        return finishStart(std::move(operation), error);
    }
};

}  // namespace

std::unique_ptr<IDnsSd> makeSystemDnsSd()
{
    // The compatibility layer otherwise prints a warning to standard error at first use.
    qputenv("AVAHI_COMPAT_NOWARN", "1");
    return std::make_unique<AvahiDnsSd>();
}

}  // namespace rv::plotter
