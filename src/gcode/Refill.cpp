// The refill schedule of the current tool and the refill after a tool went in.

#include "gcode/GCodeGenerator.h"

#include "gcodecore/gcode/GCodeBlocks.h"
#include "tools/RvPaletteWrapper.h"
#include "tools/RvTool.h"

#include <algorithm>

namespace rv::gcode {

namespace {

// One of the three refill actions of a tool: where its text, count, wells and
// dip height come from.
struct RefillActionSource
{
    // Pointers to the tool's getters, so that one function can resolve any of the three actions.
    // The stored text only decides whether the action exists; the text that gets written comes
    // from the first getter.
    QString (rv::tools::RvTool::*text)() const;
    QString (rv::tools::RvTool::*storedText)() const;
    int (rv::tools::RvTool::*count)() const;
    QList<size_t> (rv::tools::RvTool::*locations)(const QUuid &) const;
    float (rv::tools::RvTool::*z)() const;
};

constexpr RefillActionSource kPreRefill {&rv::tools::RvTool::preRefillAction,
    &rv::tools::RvTool::storedPreRefillAction, &rv::tools::RvTool::preRefillActionCount,
    &rv::tools::RvTool::getPalettePreRefillLocations, &rv::tools::RvTool::preRefillZ};
constexpr RefillActionSource kRefill {&rv::tools::RvTool::refillAction,
    &rv::tools::RvTool::storedRefillAction, &rv::tools::RvTool::refillActionCount,
    &rv::tools::RvTool::getPaletteRefillLocations, &rv::tools::RvTool::refillZ};
constexpr RefillActionSource kPostRefill {&rv::tools::RvTool::postRefillAction,
    &rv::tools::RvTool::storedPostRefillAction, &rv::tools::RvTool::postRefillActionCount,
    &rv::tools::RvTool::getPalettePostRefillLocations, &rv::tools::RvTool::postRefillZ};

bool hasStoredText(const rv::tools::RvTool &tool, const RefillActionSource &source)
{
    return !(tool.*source.storedText)().isEmpty();
}

// The action at the palette's wells; empty when the tool has no text for it.
rvsvgcore::RefillAction resolveStored(const GCodeGenerator &generator, const rv::tools::RvTool &tool,
    const RefillActionSource &source, const QUuid &paletteId)
{
    // A default action has no locations, so a tool without this text contributes no wells to
    // visit.
    if (!hasStoredText(tool, source))
        return {};
    // The text and the wells are passed as callables because resolveLocations() asks for them only
    // after its own checks; with a count of 0 neither getter is called.
    return generator.resolveLocations([&] { return (tool.*source.text)(); }, (tool.*source.count)(),
        [&] { return (tool.*source.locations)(paletteId); }, (tool.*source.z)());
}

}  // namespace

rvsvgcore::RefillAction GCodeGenerator::resolveLocations(const std::function<QString()> &actionText,
    std::int32_t count, const std::function<QList<size_t>()> &locationNumbers, float z) const
{
    rvsvgcore::RefillAction action;
    // Only a count of exactly 0 ends here; a negative one is passed on in the action as it is.
    if (count == 0 || !currentTool)
        return action;
    // The macro text is rewritten with the limited Z feed, while the action below carries the
    // tool's own Z feed and the machine's limit as separate values.
    action.text = rvsvgcore::rewriteMacroText(
        actionText().toStdString(), settings.rapidMode, currentTool->xyFeedrate(), limitedZFeed());
    action.count = count;
    action.z = z;
    action.xyFeed = currentTool->xyFeedrate();
    action.zFeed = currentTool->zFeedrate();
    action.zFeedLimit = machineZFeedLimit();
    const rv::tools::RvPaletteWrapper *palette = selectedPalette();
    for (const size_t number : locationNumbers()) {
        // Numbers are 1-based; one outside the palette visits the well (0, 0).
        const int index = static_cast<int>(number) - 1;
        // Without a palette each number still yields a point, so the action keeps as many
        // locations as the tool lists. With one, well number 1 reads index 0.
        action.locations.push_back(palette
                ? rvsvgcore::XYPoint {palette->getLocationX(index), palette->getLocationY(index)}
                : rvsvgcore::XYPoint {});
    }
    return action;
}

rvsvgcore::RefillPlan GCodeGenerator::buildRefillPlan() const
{
    rvsvgcore::RefillPlan plan;
    // The intervals stay 0 only in the plan for no tool; with a tool both are raised to at least 1
    // below.
    plan.preRefillInterval = 0;
    plan.postRefillInterval = 0;
    if (!currentTool)
        return plan;
    const rv::tools::RvTool &tool = *currentTool;
    plan.mode = tool.getRefillMode();
    plan.refillDistance = tool.refillDist();
    plan.strokeInterval = tool.refillInterval();
    plan.preRefillInterval = std::max(tool.preRefillInterval(), 1);
    plan.postRefillInterval = std::max(tool.postRefillInterval(), 1);
    plan.enableMacros = tool.enableMacros();
    const rv::tools::RvPaletteWrapper *palette = selectedPalette();
    plan.hasPalette = palette != nullptr;
    // The mode, distance and intervals are already filled in, so a plan without palette or macros
    // still holds the schedule; just its three actions and the palette offset keep their defaults.
    if (!palette || !plan.enableMacros)
        return plan;

    plan.paletteOffset = {settings.paletteXoffset, settings.paletteYoffset};
    const QUuid paletteId = palette->uuid();
    plan.preRefill = resolveStored(*this, tool, kPreRefill, paletteId);
    plan.refill = resolveStored(*this, tool, kRefill, paletteId);
    plan.postRefill = resolveStored(*this, tool, kPostRefill, paletteId);
    return plan;
}

// Unlike a refill while drawing, the due pre action here depends on its count
// alone (an empty text prints the no-locations note), and the palette part
// runs when the refill text is set, whatever its count.
void GCodeGenerator::writeRefill()
{
    if (!currentTool)
        return;
    const rv::tools::RvTool &tool = *currentTool;
    // The counters advance even when macros are off or no action is due, and the value before the
    // increment is tested. The first event is therefore number 0, which is due at any interval;
    // with an interval of 3 the due events are 0, 3, 6 and so on.
    const std::uint32_t preEvent = state.refillCount++;
    const std::uint32_t postEvent = state.postRefillCount++;
    state.distanceSinceRefill = 0.0;

    const bool macros = tool.enableMacros();
    const auto due = [](std::uint32_t event, int interval) {
        // Raising the interval to 1 keeps a stored 0 from dividing by zero and a negative one from
        // turning into a huge unsigned number; both then mean every event.
        return event % static_cast<std::uint32_t>(std::max(interval, 1)) == 0;
    };
    // Any count other than 0 lets the pre and post actions through, whereas the main refill below
    // needs a count above 0.
    const bool pre = macros && due(preEvent, tool.preRefillInterval()) && tool.preRefillActionCount() != 0;
    const bool post
        = macros && due(postEvent, tool.postRefillInterval()) && tool.postRefillActionCount() != 0;
    const rv::tools::RvPaletteWrapper *palette = selectedPalette();
    const bool refillText = hasStoredText(tool, kRefill);

    rvsvgcore::RefillActions actions;
    // A due pre or post action is enough to enable the block without a refill text. A refill text
    // with a count of 0 enables it too, although doRefill then stays false.
    actions.enabled = palette && macros && (refillText || pre || post);
    actions.doPre = pre;
    actions.doRefill = refillText && actions.enabled && tool.refillActionCount() > 0;
    actions.doPost = post;
    actions.paletteOffset = {settings.paletteXoffset, settings.paletteYoffset};
    // Enabled implies a palette, which makes the dereference valid. The actions of a disabled
    // block are left unresolved.
    if (actions.enabled) {
        const QUuid paletteId = palette->uuid();
        if (actions.doPre)
            actions.pre = resolveStored(*this, tool, kPreRefill, paletteId);
        if (actions.doRefill)
            actions.refill = resolveStored(*this, tool, kRefill, paletteId);
        if (actions.doPost)
            actions.post = resolveStored(*this, tool, kPostRefill, paletteId);
    }

    const rvsvgcore::GCodeBlock block
        = rvsvgcore::writeRefillBlock(actions, paletteVisitProfile(), paletteVisitConfig(), state);
    // Later code relies on this flag: writeFooter(), for one, lifts the pen only while it is set.
    state.penDown = false;
    // The flag is added to those already set and does not hold the text back: the block is emitted
    // either way, under the current keys.
    if (block.outOfBounds)
        resultFlags |= MacroOutOfBounds;
    emitText(block.text, currentKeys);
}

}  // namespace rv::gcode
