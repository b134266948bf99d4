#pragma once

// The HTTP exchange of the handwriting client: a replaceable transport
// function and the default one on libcurl.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace text_engine {

struct HttpResponse
{
    // 0 when no response arrived.
    std::int32_t status = 0;
    std::string body;
    // The transfer completed, so status and body are valid.
    bool ok = false;
    std::string error;
};

// URL, form fields (sent in ascending key order), time-out in seconds.
using HttpTransport
    = std::function<HttpResponse(const std::string &, const std::map<std::string, std::string> &, double)>;

// Larger answers fail the transfer: an endpoint can't exhaust the memory.
inline constexpr std::size_t kMaxResponseBytes = 16u * 1024u * 1024u;
inline constexpr char kResponseTooLarge[] = "Response larger than 16 MiB";

// Set to anything but "" or "0", only loopback endpoints are contacted.
// Read on every call.
bool liveServiceBlocked();
// Judged on the host libcurl would connect to, so user information or a
// port can't disguise a remote host.
bool isLoopbackUrl(const std::string &url);
// Seconds clamped to 0..3600 as milliseconds; 0 leaves libcurl's defaults.
long timeoutMilliseconds(double seconds);

// Only https is allowed, and plain http for a loopback host; redirects are
// not followed. Both the connect and the total limit get the time-out.
HttpResponse curlPost(
    const std::string &url, const std::map<std::string, std::string> &form, double timeoutSeconds);
HttpResponse curlGet(const std::string &url, double timeoutSeconds);

}  // namespace text_engine
