#include "text_engine/Merge.h"

#include "JoinedText.h"
#include "MergeFieldScan.h"
#include "Visibility.h"
#include "text_engine/CsvRowValues.h"
#include "text_engine/Style.h"

#include <algorithm>
#include <iterator>
#include <utility>

// Every walk here keeps its own stack: a tree grown through the element API
// may be nested far deeper than a parsed document may be.

namespace text_engine {

namespace {

bool isTextElement(const Element &element)
{
    const std::string name = element.local_name();
    return name == "text" || name == "flowRoot";
}

bool overlaps(const Merge::TextSegment &segment, const SignatureSlotUse &use)
{
    return use.position < segment.start + segment.length && segment.start < use.position + use.length;
}

// The child elements of `element`, last first, ready to be popped in order.
std::vector<Element> childrenLastFirst(const Element &element)
{
    std::vector<Element> children = element.children();
    std::reverse(children.begin(), children.end());
    return children;
}

// The family in effect for a segment: the styling element's declarations and
// its ancestors', leaving out the root element and the document node, so a
// family declared only on the root `svg` does not count.
std::string segmentFontFamily(const Merge::TextSegment &segment)
{
    const Element styling = segment.isTail ? segment.element.parent() : segment.element;
    std::vector<Element> chain;
    for (Element at = styling; at.is_valid(); at = at.parent())
        chain.push_back(at);

    Style running;
    if (chain.size() >= 3) {
        for (auto at = chain.rbegin() + 2; at != chain.rend(); ++at)
            running = cascadeStyle(running, parseNodeStyle(*at), true);
    }
    return running.fontFamily.value_or("sans-serif");
}

}  // namespace

Merge::Merge(Document &document)
    : document_(document)
{ }

MergeAnalysis Merge::prepare()
{
    fieldKeys_.clear();
    hasSignatureSlots_ = false;
    maxRowOffset_ = 0;
    rowCounter_ = 0;
    fields.clear();
    warnings_.clear();
    preparedTexts_.clear();
    textRecords.clear();
    coverage = SignatureCoverage(signatureCheck);

    walk();

    MergeAnalysis analysis;
    analysis.fields.assign(fieldKeys_.begin(), fieldKeys_.end());
    analysis.maxRowOffset = maxRowOffset_;
    analysis.hasFields = !fieldKeys_.empty();
    analysis.hasSignatureSlots = hasSignatureSlots_;
    analysis.warnings = warnings_;
    std::vector<RenderWarning> coverageWarnings = fontCoverageWarnings(coverage);
    std::move(coverageWarnings.begin(), coverageWarnings.end(), std::back_inserter(analysis.warnings));
    return analysis;
}

bool Merge::applyWithoutData()
{
    hasSignatureSlots_ = false;
    preparedTexts_.clear();
    coverage = SignatureCoverage(signatureCheck);
    withoutData_ = true;
    walk();
    withoutData_ = false;
    return hasSignatureSlots_;
}

bool Merge::applyValues(const std::map<std::string, std::string> &values)
{
    if (values.empty())
        return true;
    std::vector<TextSegment> segments;
    for (const Element &element : preparedTexts_) {
        if (!element.is_valid())
            continue;
        const std::string text = collectText(element, segments);
        if (text.empty())
            continue;
        const std::vector<TextReplacement> occurrences = findTokenOccurrences(text, values);
        if (!occurrences.empty())
            rewriteSegments(text, segments, occurrences);
    }
    return true;
}

std::map<std::string, std::string> Merge::rowValues(
    const std::map<std::string, std::string> &row, int offset, bool trimValues) const
{
    return rowValuesAt(fields, row, offset, trimValues);
}

void Merge::walk()
{
    std::vector<std::pair<Element, std::string>> pending;
    pending.emplace_back(document_.root(), "visible");
    while (!pending.empty()) {
        auto [element, inherited] = std::move(pending.back());
        pending.pop_back();
        const std::optional<std::string> visibility = visit(element, inherited);
        if (!visibility)
            continue;
        for (Element &child : childrenLastFirst(element))
            pending.emplace_back(std::move(child), *visibility);
    }
}

std::optional<std::string> Merge::visit(const Element &element, const std::string &inheritedVisibility)
{
    if (!element.is_valid())
        return std::nullopt;
    HidingState state = hidingState(element, inheritedVisibility);
    if (state.level == HidingLevel::NotRendered || isExcludedByLabel(element))
        return std::nullopt;
    if (state.level == HidingLevel::Invisible) {
        // A hidden group may still hold a child that declares itself visible.
        if (element.local_name() == "g")
            return std::move(state.visibility);
        return std::nullopt;
    }
    if (isTextElement(element))
        processText(element);
    return std::move(state.visibility);
}

bool Merge::isExcludedByLabel(const Element &element)
{
    const std::string label = element.get("inkscape:label");
    return label == "strokefont" || (!label.empty() && label.front() == '%');
}

void Merge::processText(const Element &element)
{
    std::vector<TextSegment> segments;
    const std::string text = collectText(element, segments);
    if (text.empty())
        return;

    int scratchCounter = rowCounter_;
    if (!withoutData_)
        textRecords.push_back({element.get("id"), text});
    int &counter = withoutData_ ? scratchCounter : rowCounter_;
    MergeFieldScan scan = scanMergeFields(text, counter, signaturesEnabled);

    bool missingGlyph = false;
    if (!scan.slotUses.empty()) {
        resolveSlotFonts(segments, scan.slotUses);
        for (const SignatureSlotUse &use : scan.slotUses) {
            for (const TextSegment &segment : segments) {
                // Every font is asked, so that each failing one is reported.
                if (overlaps(segment, use) && !coverage.check(*use.slot, segment.fontFamily))
                    missingGlyph = true;
            }
        }
        hasSignatureSlots_ = true;
    }

    if (withoutData_) {
        if (missingGlyph)
            return;
        std::erase_if(scan.replacements, [](const TextReplacement &r) { return !r.isSignatureGlyph; });
        if (scan.replacements.empty())
            return;
        rewriteSegments(text, segments, scan.replacements);
        preparedTexts_.push_back(element);
        return;
    }

    fieldKeys_.insert(scan.keys.begin(), scan.keys.end());
    for (auto &[token, field] : scan.fields)
        fields[token] = std::move(field);
    maxRowOffset_ = std::max(maxRowOffset_, scan.maxRowOffset);
    std::move(scan.warnings.begin(), scan.warnings.end(), std::back_inserter(warnings_));
    if (missingGlyph || scan.replacements.empty())
        return;
    rewriteSegments(text, segments, scan.replacements);
    preparedTexts_.push_back(element);
}

std::string Merge::collectText(const Element &root, std::vector<TextSegment> &segments)
{
    segments.clear();
    if (!root.is_valid())
        return {};

    std::vector<std::string> pieces;
    auto addSegment = [&](const Element &element, bool isTail, std::string piece, std::size_t styleIndex) {
        segments.push_back({element, isTail, 0, 0, styleIndex, {}});
        pieces.push_back(std::move(piece));
    };

    struct Frame
    {
        Element element;
        std::size_t index;
        Element nextChild;
    };
    std::vector<Frame> stack;
    std::size_t counter = 0;
    auto enter = [&](const Element &element) {
        const std::size_t index = counter++;
        if (element.has_text()) {
            if (std::string own = element.text(); !own.empty())
                addSegment(element, false, std::move(own), index);
        }
        stack.push_back({element, index, element.first_child()});
    };

    enter(root);
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (top.nextChild.is_valid()) {
            const Element child = top.nextChild;
            top.nextChild = child.next_sibling();
            enter(child);
            continue;
        }
        const Element finished = std::move(top.element);
        stack.pop_back();
        // The root's own tail lies outside the collected text.
        if (stack.empty())
            break;
        if (std::string tail = finished.tail(); !tail.empty())
            addSegment(finished, true, std::move(tail), stack.back().index);
    }

    JoinedText joined = joinSegmentTexts(pieces);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        segments[i].start = joined.starts[i];
        segments[i].length = joined.lengths[i];
    }
    return std::move(joined.text);
}

void Merge::rewriteSegments(const std::string &joined, const std::vector<TextSegment> &segments,
    const std::vector<TextReplacement> &replacements)
{
    if (segments.empty() || replacements.empty())
        return;
    JoinedText pieces {joined, {}, {}};
    for (const TextSegment &segment : segments) {
        pieces.starts.push_back(segment.start);
        pieces.lengths.push_back(segment.length);
    }
    const std::vector<std::string> texts = applyReplacements(pieces, replacements);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // A copy of the handle: it still points at the same node.
        Element element = segments[i].element;
        if (segments[i].isTail)
            element.set_tail(texts[i]);
        else
            element.set_text(texts[i]);
    }
}

std::vector<RenderWarning> Merge::missingColumnWarning(
    const CanonicalFieldTable &fields, const std::map<std::string, std::string> &values)
{
    constexpr int kMissingColumnWarning = 10;
    std::vector<RenderWarning> warnings;
    for (const auto &[token, field] : fields) {
        if (!values.contains(token))
            warnings.push_back({kMissingColumnWarning, "CSV missing column for field: " + field.key, {}});
    }
    return warnings;
}

void Merge::resolveSlotFonts(std::vector<TextSegment> &segments, const std::vector<SignatureSlotUse> &uses)
{
    if (segments.empty() || uses.empty())
        return;
    std::map<std::size_t, std::string> familyByStyle;
    for (TextSegment &segment : segments) {
        const bool underSlot = std::any_of(
            uses.begin(), uses.end(), [&](const SignatureSlotUse &use) { return overlaps(segment, use); });
        if (!underSlot)
            continue;
        auto cached = familyByStyle.find(segment.styleIndex);
        if (cached == familyByStyle.end())
            cached = familyByStyle.emplace(segment.styleIndex, segmentFontFamily(segment)).first;
        segment.fontFamily = cached->second;
    }
}

std::string Merge::fontFamilyOfTextForTest(const std::string &text) const
{
    std::vector<Element> pending {document_.root()};
    std::vector<TextSegment> segments;
    while (!pending.empty()) {
        const Element element = std::move(pending.back());
        pending.pop_back();
        if (!element.is_valid())
            continue;
        if (isTextElement(element)) {
            const std::string joined = collectText(element, segments);
            if (const std::size_t at = joined.find(text); at != std::string::npos) {
                resolveSlotFonts(segments, {{&signatureSlots().front(), at, text.size()}});
                const auto holder = std::find_if(segments.begin(), segments.end(),
                    [&](const TextSegment &s) { return s.start <= at && at < s.start + s.length; });
                if (holder != segments.end()) {
                    if (!holder->fontFamily.empty())
                        return holder->fontFamily;
                    continue;
                }
            }
        }
        std::vector<Element> children = childrenLastFirst(element);
        std::move(children.begin(), children.end(), std::back_inserter(pending));
    }
    return {};
}

}  // namespace text_engine
