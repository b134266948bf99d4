#pragma once

// A simulated handwriting service for the text engine's tests: a small
// HTTP/1.1 server on 127.0.0.1 in its own thread. It reads real requests,
// decodes the form and answers POSTs on the service path with the input
// text rewritten visibly (ASCII letters change case; line breaks and run
// separators stay), or with the failure a test asks for.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace text_engine::sim {

inline constexpr char kServicePath[] = "/scriptalizer.asmx/ScriptalizeByFont";

struct SimRequest
{
    std::string method;
    std::string target;
    // Lower-case names.
    std::map<std::string, std::string> headers;
    std::string body;
    std::map<std::string, std::string> form;
};

class ScriptalizerSim
{
public:
    enum class Mode {
        Answer,  // Status OK and the rewritten text
        ServerError,  // HTTP 500
        StatusWord,  // Status holds statusWord
        NoStatus,  // no Status element
        OneRunFewer,  // the last separator is left out
        EmptyOutput,  // an empty OutputText
        Padded,  // blanks and line feeds before and after the output
        Delay,  // answers after delayMs
        Oversized,  // a body past 16 MiB
    };

    ScriptalizerSim();
    ~ScriptalizerSim();
    ScriptalizerSim(const ScriptalizerSim &) = delete;
    ScriptalizerSim &operator=(const ScriptalizerSim &) = delete;

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by the service path.
    std::string url() const;

    void setMode(Mode mode);
    void setStatusWord(const std::string &word);
    void setDelayMs(int milliseconds);

    std::vector<SimRequest> requests() const;

    // What Mode::Answer returns for the input text.
    static std::string rewrite(const std::string &input);
    static std::string decodeForm(const std::string &text);

private:
    void serve();
    void handle(int client);
    std::string answer(const SimRequest &request);

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_ {false};
    mutable std::mutex mutex_;
    Mode mode_ = Mode::Answer;
    std::string statusWord_ = "BUSY";
    int delayMs_ = 0;
    std::vector<SimRequest> requests_;
    std::thread thread_;
};

}  // namespace text_engine::sim
