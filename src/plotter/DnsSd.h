#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace rv::plotter {

// The DNS Service Discovery operations network discovery uses: browse for a
// service type, resolve a service to its host and port, and look a host up
// for IPv4 addresses. Replies arrive on the caller's thread from its event
// loop. A system implementation speaks to the platform's daemon; tests give
// their own.

struct DnsSdBrowseReply
{
    quint32 flags = 0;
    quint32 interfaceIndex = 0;
    int error = 0;
    QString serviceName;
    QString serviceType;
    QString domain;
};

struct DnsSdResolveReply
{
    quint32 interfaceIndex = 0;
    int error = 0;
    QString fullName;
    QString hostTarget;
    quint16 port = 0;  // host byte order
};

struct DnsSdAddressReply
{
    int error = 0;
    QString hostName;
    std::optional<quint32> ipv4;  // host byte order; empty for a reply that is not an IPv4 address
};

// A running operation; destroying it ends the operation.
class DnsSdOperation
{
public:
    virtual ~DnsSdOperation() = default;
};

class IDnsSd
{
public:
    // The add bit of a browse reply's flags: the service appeared.
    static constexpr quint32 kFlagAdd = 0x2;

    // What a failed reply processing reports (the daemon went away): the
    // operation has already been released by then and delivers nothing more.
    using FailureHandler = std::function<void(int error)>;

    struct Started
    {
        std::unique_ptr<DnsSdOperation> operation;  // null when the start failed
        int error = 0;
        // The start failed because the platform's DNS-SD service isn't running.
        bool serviceMissing = false;
    };

    virtual ~IDnsSd() = default;

    virtual Started browse(const QString &serviceType, std::function<void(const DnsSdBrowseReply &)> onReply,
        FailureHandler onFailure)
        = 0;
    virtual Started resolve(const DnsSdBrowseReply &service,
        std::function<void(const DnsSdResolveReply &)> onReply, FailureHandler onFailure)
        = 0;
    virtual Started lookupIPv4(quint32 interfaceIndex, const QString &hostTarget,
        std::function<void(const DnsSdAddressReply &)> onReply, FailureHandler onFailure)
        = 0;
};

// The platform's DNS-SD client, or null in a build without one.
std::unique_ptr<IDnsSd> makeSystemDnsSd();

}  // namespace rv::plotter
