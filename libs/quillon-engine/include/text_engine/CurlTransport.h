#pragma once

// The handwriting client's network on libcurl, in its own library
// (text_engine_http) so that the text engine doesn't load libcurl.

#include <cstddef>
#include <map>
#include <string>

#include "text_engine/HttpTransport.h"

namespace text_engine {

// Larger answers fail the transfer: an endpoint can't exhaust the memory.
inline constexpr std::size_t kMaxResponseBytes = 16u * 1024u * 1024u;
inline constexpr char kResponseTooLarge[] = "Response larger than 16 MiB";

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

// Makes curlPost and isLoopbackUrl the program's network.
void installCurlNetwork();

}  // namespace text_engine
