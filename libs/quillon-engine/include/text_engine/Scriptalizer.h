#pragma once

// The client of the outside handwriting web service. Text set in a font
// marked for the service is sent, one request per font with its runs joined,
// and the answer is written back in place of the typed text.

#include "text_engine/Document.h"
#include "text_engine/FontRegistry.h"
#include "text_engine/HttpTransport.h"
#include "text_engine/RenderSettings.h"
#include "text_engine/TextContent.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace text_engine {

// No service belongs to this system: users point `script_url` at one.
inline constexpr char kScriptalizerEndpoint[]
    = "https://handwriting.invalid/scriptalizer.asmx/ScriptalizeByFont";
// Between the runs of one font in the exchanged text: U+1F408 three times.
inline constexpr char kRunSeparator[] = "\xF0\x9F\x90\x88\xF0\x9F\x90\x88\xF0\x9F\x90\x88";
// A line break in the exchanged text: U+1F40D.
inline constexpr char kServiceLineBreak[] = "\xF0\x9F\x90\x8D";

// Font name → the runs of that font joined by kRunSeparator, in the order
// the fonts were first met.
using RunTable = std::vector<std::pair<std::string, std::string>>;
using RunCursors = std::unordered_map<std::string, std::int32_t>;

struct ScriptalizerRequest
{
    std::int32_t errFrequency = 0;
    std::string url;
    double timeoutSeconds = 5.0;
    bool quiet = true;
};

struct ScriptalizeOutcome
{
    bool ok = false;
    bool changed = false;
    std::int32_t requests = 0;
    std::int32_t code = 0;
    std::string message;
};

struct ScriptalizeResult
{
    bool ok = false;
    bool changed = false;
    std::int32_t code = 0;
    std::int32_t requests = 0;
    std::string message;
};

// Separators found left to right without overlap, plus one.
std::int32_t countRuns(const std::string &text);

class Scriptalizer
{
public:
    Scriptalizer(const RenderSettings &settings, FontRegistry &registry);
    Scriptalizer(const Scriptalizer &) = delete;
    Scriptalizer &operator=(const Scriptalizer &) = delete;

    // Replaces service-font text in the document's text nodes. On any
    // failure the document is left exactly as it was.
    ScriptalizeResult process(Document &document);
    // Writes the answers of the last successful, changing process into the
    // document again (a fresh parse of the same text); else does nothing.
    void reapply(Document &document);

    std::optional<std::string> nextRunFor(const std::string &family);
    void addRunFor(const std::string &family, const std::string &text);

    // Replaces each font's joined text in the table by the service's answer.
    static ScriptalizeOutcome requestRuns(
        RunTable &table, const ScriptalizerRequest &request, const HttpTransport &transport);
    static void joinRuns(RunTable &table, const std::string &font, const std::string &text);
    static std::optional<std::string> nextRun(
        const RunTable &table, RunCursors &cursors, const std::string &font);
    // Line-break markers become U+1F40D, the literal-backslash token its
    // plain form; U+1F408 is dropped so that a run can't add separators.
    static std::string encodeNewlines(const std::string &text);

    // The same exchange for styled text: every non-empty run whose font is a
    // service font is sent, and the answers replace the run texts only when
    // every request succeeded and something came back.
    static ScriptalizeOutcome processContent(TextContent &content, FontRegistry &registry,
        const ScriptalizerRequest &request, const HttpTransport &transport);
    static void collectContentRuns(const TextContent &content, FontRegistry &registry, RunTable &table);
    static void applyContentOutput(TextContent &content, FontRegistry &registry, const RunTable &table);

    HttpTransport transport;

    const RunTable &runTable() const { return runTable_; }
    const RunTable &sentTable() const { return sentTable_; }
    bool changed() const { return changed_; }
    std::int32_t requests() const { return requests_; }
    std::int32_t code() const { return code_; }
    const std::string &message() const { return message_; }

private:
    enum class Pass { Collect, WriteBack };

    void collectRuns(const Element &root, Pass pass);
    void handleRun(const std::string &family, const std::string &text, Pass pass,
        const std::function<void(const std::string &)> &write);
    const StrokeFont *serviceFont(const std::string &family);
    void writeBack(Document &document);

    RenderSettings settings_;
    FontRegistry &registry_;
    RunTable runTable_;
    RunTable sentTable_;
    // The answers of the last process that succeeded and changed something.
    RunTable answerTable_;
    RunCursors cursors_;
    bool changed_ = false;
    std::int32_t requests_ = 0;
    std::int32_t code_ = 0;
    std::string message_;
};

// The element's own font-family with one pair of outer quotes removed, or
// the fallback when it declares none.
std::string fontFamilyOf(const Element &element, const std::string &fallback);

}  // namespace text_engine
