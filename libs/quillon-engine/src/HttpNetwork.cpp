/*
 * Routes HTTP requests through a process-wide set of replaceable functions. Callers copy the set
 * under a mutex and call the copy after releasing it, so a slow request doesn't hold up a
 * replacement.
 */
#include "text_engine/HttpTransport.h"

#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>

namespace text_engine {
namespace {

std::mutex &networkMutex()
{
    // Built on first use, so it is ready even during static initialisation elsewhere.
    static std::mutex mutex;
    return mutex;
}

HttpNetwork &installed()
{
    static HttpNetwork network;
    return network;
}

// A copy, so that a request runs without the lock and a replacement can't
// pull the functions from under it.
HttpNetwork current()
{
    const std::lock_guard<std::mutex> lock(networkMutex());
    return installed();
}

}  // namespace

void setHttpNetwork(HttpNetwork network)
{
    // Requests already under way finish with the functions they copied.
    const std::lock_guard<std::mutex> lock(networkMutex());
    installed() = std::move(network);
}

HttpResponse networkPost(
    const std::string &url, const std::map<std::string, std::string> &form, double timeoutSeconds)
{
    const HttpNetwork network = current();
    if (!network.post) {
        HttpResponse response;
        response.error = "No HTTP transport installed";
        return response;
    }
    return network.post(url, form, timeoutSeconds);
}

bool networkIsLoopback(const std::string &url)
{
    const HttpNetwork network = current();
    // Without an installed check, no address counts as loopback.
    return network.isLoopback && network.isLoopback(url);
}

bool liveServiceBlocked()
{
    const char *value = std::getenv("TEXT_ENGINE_BLOCK_LIVE_SCRIPTALIZER");
    // Unset, empty and "0" mean not blocked; other values, even "false", block.
    return value && *value && std::string_view(value) != "0";
}

}  // namespace text_engine
