/*
 * Performs HTTP GET and form POST requests through libcurl and reports transport failures in
 * HttpResponse::error. Both request functions end in perform, which uses a fresh easy handle per
 * call, lets the URL's host decide which schemes are permitted, and gathers the reply through a
 * callback that enforces kMaxResponseBytes. installCurlNetwork hands the POST function and the
 * loopback test to the engine's network hook; the GET function is called directly.
 */
#include "text_engine/CurlTransport.h"

#include "AsciiText.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace text_engine {
namespace {

// Runs ahead of the first libcurl call on both entry paths, perform and isLoopbackUrl, since
// either may come first. call_once makes a second thread wait until the global setup has finished.
void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One deleter serves three kinds of libcurl object; the pointer type picks the matching release
// function. Strings from curl_easy_escape and curl_url_get belong to libcurl's allocator, so they
// need curl_free and not delete.
struct CurlDeleter
{
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
    void operator()(CURLU *url) const { curl_url_cleanup(url); }
    void operator()(char *text) const { curl_free(text); }
};

struct Collected
{
    std::string body;
    bool tooLarge = false;
};

std::size_t collectChunk(char *data, std::size_t size, std::size_t count, void *context)
{
    auto *collected = static_cast<Collected *>(context);
    const std::size_t bytes = size * count;
    // Tested before appending, so the body never grows past the limit; a reply of exactly
    // kMaxResponseBytes still passes.
    if (collected->body.size() + bytes > kMaxResponseBytes) {
        collected->tooLarge = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    collected->body.append(data, bytes);
    return bytes;
}

std::string escaped(CURL *handle, const std::string &text)
{
    const std::unique_ptr<char, CurlDeleter> escapedText(
        curl_easy_escape(handle, text.data(), static_cast<int>(text.size())));
    return escapedText ? std::string(escapedText.get()) : std::string();
}

// Pairs follow the map's key order. {"a": "1 2", "b": "x&y"} becomes a=1%202&b=x%26y; escaping
// both sides keeps '&' and '=' inside values from being read as separators.
std::string formBody(CURL *handle, const std::map<std::string, std::string> &form)
{
    std::string body;
    for (const auto &[key, value] : form) {
        if (!body.empty())
            body += '&';
        body += escaped(handle, key) + '=' + escaped(handle, value);
    }
    return body;
}

// A GET when `form` is null.
HttpResponse perform(
    const std::string &url, const std::map<std::string, std::string> *form, double timeoutSeconds)
{
    HttpResponse response;
    initCurlOnce();
    const std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle) {
        response.error = "Failed to initialize curl";
        return response;
    }
    CURL *curl = handle.get();
    Collected collected;
    const long milliseconds = timeoutMilliseconds(timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // The endpoint comes from a settings file: no file, telnet, smtp and the like.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, isLoopbackUrl(url) ? "http,https" : "https");
    // Outlives the transfer: libcurl reads POSTFIELDS without copying.
    const std::string body = form ? formBody(curl, *form) : std::string();
    if (form) {
        // The explicit size keeps libcurl from measuring the body with strlen. Setting POSTFIELDS
        // is also what turns the request into a POST, even when the form is empty and the size is
        // 0.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectChunk);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &collected);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, milliseconds);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, milliseconds);
    // Time-outs must not use signals: the engine runs beside other threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);

    const CURLcode result = curl_easy_perform(curl);
    // Checked before the result code, because the refused chunk also surfaces as a generic write
    // error that would hide the real reason.
    if (collected.tooLarge) {
        response.error = kResponseTooLarge;
        return response;
    }
    if (result != CURLE_OK) {
        response.error = curl_easy_strerror(result);
        return response;
    }
    // ok means that an HTTP exchange took place, not that the server agreed: a 404 arrives here
    // with ok true and status 404.
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<std::int32_t>(status);
    response.body = std::move(collected.body);
    response.ok = true;
    return response;
}

}  // namespace

bool isLoopbackUrl(const std::string &url)
{
    if (url.empty())
        return false;
    initCurlOnce();
    const std::unique_ptr<CURLU, CurlDeleter> parsed(curl_url());
    if (!parsed)
        return false;
    // A URL without scheme is read the way libcurl reads it for a transfer.
    if (curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME)
        != CURLUE_OK)
        return false;
    char *rawHost = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_HOST, &rawHost, 0) != CURLUE_OK || !rawHost)
        return false;
    const std::unique_ptr<char, CurlDeleter> hostText(rawHost);
    std::string host = detail::asciiLowered(hostText.get());
    // IPv6 hosts come back in brackets: "[::1]" has 5 characters, and the 3 in the middle give
    // "::1".
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return host == "localhost" || host == "127.0.0.1" || host == "::1";
}

// 2.5 gives 2500. Anything above an hour is capped, so 7200 gives 3600000, which also keeps the
// cast within a 32-bit long.
long timeoutMilliseconds(double seconds)
{
    if (!(seconds > 0.0))  // also NaN
        return 0;
    return static_cast<long>(std::min(seconds, 3600.0) * 1000.0);
}

HttpResponse curlPost(
    const std::string &url, const std::map<std::string, std::string> &form, double timeoutSeconds)
{
    return perform(url, &form, timeoutSeconds);
}

HttpResponse curlGet(const std::string &url, double timeoutSeconds)
{
    return perform(url, nullptr, timeoutSeconds);
}

void installCurlNetwork()
{
    setHttpNetwork({curlPost, isLoopbackUrl});
}

}  // namespace text_engine
