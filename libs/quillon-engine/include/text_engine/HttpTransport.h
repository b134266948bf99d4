#pragma once

// The HTTP exchange of the handwriting client: a replaceable transport
// function, and the program's network that the client uses unless given
// another transport. The engine itself speaks no HTTP: a program that
// contacts the handwriting service installs one (text_engine_http's
// installCurlNetwork(), text_engine/CurlTransport.h), and one that only lays
// out text loads no HTTP library.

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

// What the handwriting client needs of the network.
struct HttpNetwork
{
    HttpTransport post;
    // Whether the URL's host is this machine, judged on the host post would
    // connect to.
    std::function<bool(const std::string &)> isLoopback;
};

// Replaces the program's network. Safe beside
// requests on other threads; a request already under way keeps the old one.
void setHttpNetwork(HttpNetwork network);
// Through the program's network. Without one a post fails ("No HTTP transport
// installed") and no URL counts as loopback.
HttpResponse networkPost(
    const std::string &url, const std::map<std::string, std::string> &form, double timeoutSeconds);
bool networkIsLoopback(const std::string &url);

// Set to anything but "" or "0", only loopback endpoints are contacted.
// Read on every call.
bool liveServiceBlocked();

}  // namespace text_engine
