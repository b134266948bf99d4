#include "text_engine/Scriptalizer.h"

#include "RunMarkers.h"
#include "Visibility.h"
#include "text_engine/Merge.h"
#include "text_engine/Style.h"
#include "text_engine/Utf8Text.h"

#include <string_view>

namespace text_engine {
namespace {

constexpr std::string_view kSeparator = kRunSeparator;
constexpr std::string_view kSeparatorCharacter = "\xF0\x9F\x90\x88";

bool isBlank(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1F408
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x3000;
}

bool onlyBlanks(const std::string &text)
{
    for (std::size_t position = 0; position < text.size();) {
        if (!isBlank(decodeUtf8At(text, position)))
            return false;
    }
    return true;
}

// The text between the first opening and the first closing tag, both
// searched from the start; none when either is missing.
std::optional<std::string> elementText(const std::string &body, std::string_view open, std::string_view close)
{
    const std::size_t start = body.find(open);
    const std::size_t end = body.find(close);
    if (start == std::string::npos || end == std::string::npos)
        return std::nullopt;
    const std::size_t from = start + open.size();
    return end > from ? body.substr(from, end - from) : std::string();
}

void dropTrailingBlanks(std::string &text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n'))
        text.pop_back();
}

ScriptalizeOutcome failed(
    ScriptalizeOutcome outcome, std::int32_t code, std::string message, bool quietable, bool quiet)
{
    outcome.ok = false;
    if (quietable && quiet)
        return outcome;
    outcome.code = code;
    outcome.message = std::move(message);
    return outcome;
}

// One step of the walk: an element of the document's tree, or the text
// element's runs (its own text, then its children, then its tail).
struct RunWalkStep
{
    enum class Kind { Element, Runs, Tail } kind;
    Element element;
    // Element: the inherited visibility. Runs, Tail: the inherited family.
    std::string inherited;
    bool flow = false;
};

bool isRunChild(const std::string &name, bool flow)
{
    return flow ? name == "flowPara" || name == "flowSpan" : name == "tspan";
}

// The service font a styled run is drawn through, or null for text laid out
// as typed (also for an empty run, which is neither sent nor changed).
const StrokeFont *contentServiceFont(const TextRun &run, const TextContent &content, FontRegistry &registry)
{
    if (run.text.empty())
        return nullptr;
    const StrokeFont *font = registry.find(runFontFamily(run, content));
    return font && font->scriptalize && !font->name.empty() ? font : nullptr;
}

}  // namespace

std::int32_t countRuns(const std::string &text)
{
    std::int32_t runs = 1;
    for (std::size_t at = text.find(kSeparator); at != std::string::npos;
         at = text.find(kSeparator, at + kSeparator.size()))
        ++runs;
    return runs;
}

std::string fontFamilyOf(const Element &element, const std::string &fallback)
{
    const Style own = parseNodeStyle(element);
    if (!own.fontFamily)
        return fallback;
    std::string family = *own.fontFamily;
    if (family.size() >= 2 && (family.front() == '\'' || family.front() == '"')
        && family.back() == family.front())
        family = family.substr(1, family.size() - 2);
    return family;
}

Scriptalizer::Scriptalizer(const RenderSettings &settings, FontRegistry &registry)
    : transport(networkPost)
    , settings_(settings)
    , registry_(registry)
{ }

ScriptalizeResult Scriptalizer::process(Document &document)
{
    ScriptalizeResult result;
    answerTable_.clear();
    if (settings_.script_mode != 1 || !settings_.script_enable) {
        result.ok = true;
        return result;
    }
    runTable_.clear();
    cursors_.clear();
    changed_ = false;
    requests_ = 0;
    code_ = 0;
    message_.clear();

    const Element root = document.root();
    if (!root.is_valid())
        return result;
    collectRuns(root, Pass::Collect);
    sentTable_ = runTable_;

    ScriptalizerRequest request;
    request.errFrequency = settings_.script_mistakes;
    request.url = settings_.script_url;
    request.timeoutSeconds = settings_.script_timeout;
    request.quiet = settings_.script_quiet;
    const ScriptalizeOutcome outcome = requestRuns(runTable_, request, transport);
    requests_ += outcome.requests;
    result.requests = requests_;
    if (outcome.changed)
        changed_ = true;
    if (!outcome.ok) {
        code_ = outcome.code;
        message_ = outcome.message;
        result.code = code_;
        result.message = message_;
        return result;
    }
    result.ok = true;
    if (!changed_)
        return result;
    answerTable_ = runTable_;
    writeBack(document);
    result.changed = true;
    return result;
}

void Scriptalizer::reapply(Document &document)
{
    if (!changed_ || answerTable_.empty())
        return;
    runTable_ = answerTable_;
    writeBack(document);
}

void Scriptalizer::writeBack(Document &document)
{
    for (const auto &entry : runTable_)
        cursors_[entry.first] = 0;
    const Element root = document.root();
    if (root.is_valid())
        collectRuns(root, Pass::WriteBack);
}

std::optional<std::string> Scriptalizer::nextRunFor(const std::string &family)
{
    const StrokeFont *font = serviceFont(family);
    if (!font)
        return std::nullopt;
    return nextRun(runTable_, cursors_, font->name);
}

void Scriptalizer::addRunFor(const std::string &family, const std::string &text)
{
    if (const StrokeFont *font = serviceFont(family))
        joinRuns(runTable_, font->name, encodeNewlines(text));
}

const StrokeFont *Scriptalizer::serviceFont(const std::string &family)
{
    const StrokeFont *font = registry_.find(family);
    return font && font->scriptalize ? font : nullptr;
}

void Scriptalizer::handleRun(const std::string &family, const std::string &text, Pass pass,
    const std::function<void(const std::string &)> &write)
{
    if (text.empty())
        return;
    const StrokeFont *font = serviceFont(family);
    if (!font)
        return;
    if (pass == Pass::Collect) {
        joinRuns(runTable_, font->name, encodeNewlines(text));
        return;
    }
    if (const std::optional<std::string> run = nextRun(runTable_, cursors_, font->name))
        write(*run);
}

// Iterative, so that no document depth can exhaust the stack.
void Scriptalizer::collectRuns(const Element &root, Pass pass)
{
    std::vector<RunWalkStep> stack;
    const std::vector<Element> top = root.children();
    for (auto it = top.rbegin(); it != top.rend(); ++it)
        stack.push_back({RunWalkStep::Kind::Element, *it, "visible"});

    while (!stack.empty()) {
        RunWalkStep step = std::move(stack.back());
        stack.pop_back();
        const Element &element = step.element;

        if (step.kind == RunWalkStep::Kind::Tail) {
            handleRun(step.inherited, element.tail(), pass,
                [&](const std::string &run) { step.element.set_tail(run); });
            continue;
        }
        if (step.kind == RunWalkStep::Kind::Runs) {
            const std::string family = fontFamilyOf(element, step.inherited);
            handleRun(
                family, element.text(), pass, [&](const std::string &run) { step.element.set_text(run); });
            // The tail belongs to the enclosing text: its family, after the children.
            stack.push_back({RunWalkStep::Kind::Tail, element, step.inherited, step.flow});
            const std::vector<Element> children = element.children();
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                if (isRunChild(it->local_name(), step.flow))
                    stack.push_back({RunWalkStep::Kind::Runs, *it, family, step.flow});
            }
            continue;
        }

        const std::string name = element.local_name();
        const bool group = name == "g";
        if (!group && name != "text" && name != "flowRoot")
            continue;
        const HidingState hiding = hidingState(element, step.inherited);
        if (hiding.level == HidingLevel::NotRendered || (hiding.level == HidingLevel::Invisible && !group))
            continue;
        if (group) {
            // The layer that holds rendered stroke-font output.
            if (element.get("inkscape:label") == "strokefont")
                continue;
            const std::vector<Element> children = element.children();
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back({RunWalkStep::Kind::Element, *it, hiding.visibility});
            continue;
        }
        if (!element.get("strokefont-ignore").empty())
            continue;
        // A family set on an enclosing group does not reach the text here.
        stack.push_back(
            {RunWalkStep::Kind::Runs, element, fontFamilyOf(element, "sans-serif"), name == "flowRoot"});
    }
}

ScriptalizeOutcome Scriptalizer::requestRuns(
    RunTable &table, const ScriptalizerRequest &request, const HttpTransport &transport)
{
    ScriptalizeOutcome outcome;
    if (table.empty()) {
        outcome.ok = true;
        return outcome;
    }
    const std::string endpoint = request.url.empty() ? std::string(kScriptalizerEndpoint) : request.url;
    if (liveServiceBlocked() && !networkIsLoopback(endpoint))
        return failed(
            outcome, 104, "Live scriptalizer requests are blocked: endpoint is not loopback", false, false);

    for (auto &[font, text] : table) {
        if (text.empty() || onlyBlanks(text))
            continue;
        const std::int32_t sent = countRuns(text);
        const std::map<std::string, std::string> form {
            {"FontName", font},
            {"ErrFrequency", std::to_string(request.errFrequency)},
            {"InputText", text},
        };
        ++outcome.requests;
        const HttpResponse response = transport(endpoint, form, request.timeoutSeconds);
        if (!response.ok)
            return failed(outcome, 100, response.error, true, request.quiet);
        if (response.status != 200)
            return failed(outcome, 102, "HTTP " + std::to_string(response.status), true, request.quiet);
        const std::optional<std::string> status = elementText(response.body, "<Status>", "</Status>");
        if (!status || *status != "OK")
            return failed(outcome, 103, status.value_or(std::string()), true, request.quiet);
        std::string output
            = elementText(response.body, "<OutputText>", "</OutputText>").value_or(std::string());
        dropTrailingBlanks(output);
        if (output.empty())
            return failed(outcome, 105, "empty OutputText for font " + font, false, false);
        const std::int32_t returned = countRuns(output);
        if (returned != sent) {
            return failed(outcome, 105,
                "font " + font + " returned " + std::to_string(returned) + " runs, sent "
                    + std::to_string(sent),
                false, false);
        }
        text = std::move(output);
        outcome.changed = true;
    }
    outcome.ok = true;
    return outcome;
}

void Scriptalizer::joinRuns(RunTable &table, const std::string &font, const std::string &text)
{
    for (auto &entry : table) {
        if (entry.first == font) {
            entry.second.append(kSeparator).append(text);
            return;
        }
    }
    table.emplace_back(font, text);
}

std::optional<std::string> Scriptalizer::nextRun(
    const RunTable &table, RunCursors &cursors, const std::string &font)
{
    const std::string *joined = nullptr;
    for (const auto &entry : table) {
        if (entry.first == font) {
            joined = &entry.second;
            break;
        }
    }
    if (!joined)
        return std::nullopt;
    std::int32_t &cursor = cursors[font];
    if (cursor < 0)
        return std::nullopt;
    // Walk to the cursor's run without splitting the whole text.
    std::size_t start = 0;
    for (std::int32_t index = 0; index < cursor; ++index) {
        const std::size_t at = joined->find(kSeparator, start);
        if (at == std::string::npos)
            return std::nullopt;
        start = at + kSeparator.size();
    }
    const std::size_t end = joined->find(kSeparator, start);
    ++cursor;
    return joined->substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string Scriptalizer::encodeNewlines(const std::string &text)
{
    std::string encoded;
    encoded.reserve(text.size());
    forEachRunPiece(text, [&](const RunPiece &piece) {
        switch (piece.kind) {
        case RunPieceKind::Newline:
            encoded += kServiceLineBreak;
            break;
        case RunPieceKind::LiteralBackslash:
            encoded += kLiteralBackslashText;
            break;
        case RunPieceKind::Text: {
            const std::string_view bytes(text.data() + piece.offset, piece.length);
            if (bytes != kSeparatorCharacter)
                encoded += bytes;
            break;
        }
        }
    });
    return encoded;
}

ScriptalizeOutcome Scriptalizer::processContent(TextContent &content, FontRegistry &registry,
    const ScriptalizerRequest &request, const HttpTransport &transport)
{
    RunTable table;
    collectContentRuns(content, registry, table);
    const ScriptalizeOutcome outcome = requestRuns(table, request, transport);
    // A failure leaves the earlier fonts' answers in the table: none is used.
    if (outcome.ok && outcome.changed)
        applyContentOutput(content, registry, table);
    return outcome;
}

void Scriptalizer::collectContentRuns(const TextContent &content, FontRegistry &registry, RunTable &table)
{
    for (const TextParagraph &paragraph : content.paragraphs) {
        for (const TextRun &run : paragraph.runs) {
            if (const StrokeFont *font = contentServiceFont(run, content, registry))
                joinRuns(table, font->name, encodeNewlines(run.text));
        }
    }
}

void Scriptalizer::applyContentOutput(TextContent &content, FontRegistry &registry, const RunTable &table)
{
    RunCursors cursors;
    for (TextParagraph &paragraph : content.paragraphs) {
        for (TextRun &run : paragraph.runs) {
            const StrokeFont *font = contentServiceFont(run, content, registry);
            if (!font)
                continue;
            if (std::optional<std::string> piece = nextRun(table, cursors, font->name))
                run.text = std::move(*piece);
        }
    }
}

}  // namespace text_engine
