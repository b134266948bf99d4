/*
 * Simulates the handwriting service as a small HTTP server on the loopback interface, run by one
 * background thread. That thread accepts a connection, reads and records the request, builds an
 * answer according to the current mode, and closes the connection before taking the next. Tests
 * steer it from their own thread through setters and read the recorded requests back, with mutex_
 * guarding what both sides share. Destruction raises stopping_, which the waiting loops check
 * every few milliseconds.
 */
#include "ScriptalizerSim.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace text_engine::sim {
namespace {

// As an array its sizeof includes the terminating null, hence the sizeof - 1 where a separator is
// erased. rewrite() changes ASCII letters only, so separators pass through it intact.
constexpr char kSeparator[] = "\xF0\x9F\x90\x88\xF0\x9F\x90\x88\xF0\x9F\x90\x88";

std::string lower(std::string text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Returns -1 for anything but a hex digit, which lets decodeForm() test a character before using
// its value.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

void sendAll(int client, const std::string &data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        // A send may take only part of the data, so the loop goes on from what was accepted.
        // MSG_NOSIGNAL turns a connection closed by the client into an error return instead of a
        // SIGPIPE that would end the test process.
        const ssize_t n = ::send(client, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

std::string response(int status, const std::string &body)
{
    const std::string reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Internal Server Error";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason
        + "\r\nContent-Type: text/xml; charset=utf-8\r\nConnection: close\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The status comes in as a complete element, so that an empty string leaves the element out
// altogether.
std::string serviceBody(const std::string &status, const std::string &output)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ScriptalizerResult>" + status + "<OutputText>"
        + output + "</OutputText></ScriptalizerResult>";
}

}  // namespace

ScriptalizerSim::ScriptalizerSim()
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0)
        throw std::runtime_error("socket failed");
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname() below reads back which one, for
    // url().
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    // The listener is closed by hand on failure because a constructor that throws gets no
    // destructor call.
    if (::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
        || ::listen(listener_, 16) != 0
        || ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(listener_);
        throw std::runtime_error("listen failed");
    }
    port_ = ntohs(address.sin_port);
    // Started last, since serve() uses the listener straight away.
    thread_ = std::thread([this] { serve(); });
}

ScriptalizerSim::~ScriptalizerSim()
{
    // The order matters: the flag lets serve() finish, the join waits for it, and only then can
    // the listener be closed without the thread still polling it.
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

std::string ScriptalizerSim::url() const
{
    return "http://127.0.0.1:" + std::to_string(port_) + kServicePath;
}

void ScriptalizerSim::setMode(Mode mode)
{
    const std::lock_guard lock(mutex_);
    mode_ = mode;
}

void ScriptalizerSim::setStatusWord(const std::string &word)
{
    const std::lock_guard lock(mutex_);
    statusWord_ = word;
}

void ScriptalizerSim::setDelayMs(int milliseconds)
{
    const std::lock_guard lock(mutex_);
    delayMs_ = milliseconds;
}

std::vector<SimRequest> ScriptalizerSim::requests() const
{
    const std::lock_guard lock(mutex_);
    return requests_;
}

// Swaps the case of ASCII letters, so Hello becomes hELLO: the output differs visibly from the
// input but has the same length and can be predicted by a test.
std::string ScriptalizerSim::rewrite(const std::string &input)
{
    std::string output = input;
    for (char &c : output) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return output;
}

std::string ScriptalizerSim::decodeForm(const std::string &text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            // A plus sign stands for a space in form encoding, and %41 becomes 4 * 16 + 1 = 65,
            // the letter A. A percent sign without two hex digits after it is kept as it is, so
            // 100% stays 100%.
            decoded += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0
            && hexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

void ScriptalizerSim::serve()
{
    while (!stopping_) {
        pollfd waiting {listener_, POLLIN, 0};
        // Waiting at most 20 ms at a time, instead of blocking in accept(), lets the loop notice
        // stopping_.
        if (::poll(&waiting, 1, 20) <= 0)
            continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0)
            continue;
        handle(client);
        ::close(client);
    }
}

// Reads until the head and the announced body are in, then parses, records and answers. If the
// client closes early, nothing is recorded. If time runs out after the head has arrived, the
// request is handled with whatever body came so far.
void ScriptalizerSim::handle(int client)
{
    std::string received;
    std::size_t headEnd = std::string::npos;
    std::size_t contentLength = 0;
    char buffer[65536];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!stopping_ && std::chrono::steady_clock::now() < deadline) {
        // The 4 is the length of the blank line's two line ends, which separate head and body.
        if (headEnd != std::string::npos && received.size() >= headEnd + 4 + contentLength)
            break;
        pollfd waiting {client, POLLIN, 0};
        if (::poll(&waiting, 1, 20) <= 0)
            continue;
        const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
        if (n <= 0)
            return;
        received.append(buffer, static_cast<std::size_t>(n));
        if (headEnd == std::string::npos && (headEnd = received.find("\r\n\r\n")) != std::string::npos) {
            const std::string head = lower(received.substr(0, headEnd));
            const std::size_t field = head.find("\r\ncontent-length:");
            // 17 is the length of the search text including its leading line end. Without this
            // field the length stays 0 and the body is taken as empty.
            if (field != std::string::npos)
                contentLength = std::strtoul(head.c_str() + field + 17, nullptr, 10);
        }
    }
    if (headEnd == std::string::npos)
        return;

    SimRequest request;
    std::size_t lineEnd = received.find("\r\n");
    const std::string requestLine = received.substr(0, lineEnd);
    const std::size_t space = requestLine.find(' ');
    request.method = requestLine.substr(0, space);
    // The target lies between the first and last space: in POST /a HTTP/1.1 these are at 4 and 7,
    // so 2 characters are taken from position 5.
    request.target = requestLine.substr(space + 1, requestLine.rfind(' ') - space - 1);
    // lineEnd stands on the line end before the next header. The last header ends at headEnd,
    // which stops the loop. Names are stored in lower case, and a repeated name keeps its last
    // value.
    while (lineEnd < headEnd) {
        const std::size_t next = received.find("\r\n", lineEnd + 2);
        const std::string line = received.substr(lineEnd + 2, next - lineEnd - 2);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            const std::size_t value = line.find_first_not_of(' ', colon + 1);
            request.headers[lower(line.substr(0, colon))]
                = value == std::string::npos ? "" : line.substr(value);
        }
        lineEnd = next;
    }
    request.body = received.substr(headEnd + 4, contentLength);
    std::size_t start = 0;
    while (start < request.body.size()) {
        std::size_t end = request.body.find('&', start);
        if (end == std::string::npos)
            end = request.body.size();
        // Splitting comes before decoding, so an encoded & or = inside a value does not cut it. A
        // pair without = gets an empty value.
        const std::string pair = request.body.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        request.form[decodeForm(pair.substr(0, equals))]
            = equals == std::string::npos ? "" : decodeForm(pair.substr(equals + 1));
        start = end + 1;
    }
    {
        // Recorded before the answer is sent, so a client that has its response will find the
        // request in requests(). The block releases the lock before answer() takes it again.
        const std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    sendAll(client, answer(request));
}

std::string ScriptalizerSim::answer(const SimRequest &request)
{
    Mode mode;
    std::string statusWord;
    int delayMs;
    {
        // Copies the settings so that the lock is not held during a delay, when setters and
        // requests() must still get through.
        const std::lock_guard lock(mutex_);
        mode = mode_;
        statusWord = statusWord_;
        delayMs = delayMs_;
    }
    // Checked ahead of the mode, so a wrong method or path gets 404 in every mode.
    if (request.method != "POST" || request.target != kServicePath)
        return response(404, "not found");
    const std::string input = request.form.count("InputText") ? request.form.at("InputText") : std::string();
    std::string output = rewrite(input);
    const std::string ok = "<Status>OK</Status>";
    switch (mode) {
    case Mode::Answer:
        break;
    case Mode::ServerError:
        return response(500, "error");
    case Mode::StatusWord:
        return response(200, serviceBody("<Status>" + statusWord + "</Status>", output));
    case Mode::NoStatus:
        return response(200, serviceBody("", output));
    case Mode::OneRunFewer: {
        // Removing the last separator joins the last two runs, so the client gets one fewer than
        // it sent. Input without a separator comes back whole.
        const std::size_t last = output.rfind(kSeparator);
        if (last != std::string::npos)
            output.erase(last, sizeof(kSeparator) - 1);
        break;
    }
    case Mode::EmptyOutput:
        output.clear();
        break;
    case Mode::Padded:
        output = " \n" + output + " \n \n";
        break;
    case Mode::Delay:
        // Sleeps in 10 ms steps and watches stopping_, so a long delay does not hold up the
        // destructor's join. The normal answer follows.
        for (auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
             !stopping_ && std::chrono::steady_clock::now() < until;)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        break;
    case Mode::Oversized:
        return response(200, serviceBody(ok, std::string(17u * 1024u * 1024u, 'x')));
    }
    return response(200, serviceBody(ok, output));
}

}  // namespace text_engine::sim
