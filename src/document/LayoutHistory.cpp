/*
 * Keeps an undo list of layout changes, each with the state before and after and a mask of the
 * fields that differ. Changes come in through recordChange, which compares with a running
 * baseline, or through a gesture, which compares with the state at its start; both end in commit.
 * A step that touches paper or margins is global, others belong to one page context. While a state
 * is being applied, incoming clear and drop requests are queued and run afterwards. Whatever can't
 * be trusted to match the live layout is dropped instead of recorded.
 */
#include "document/LayoutHistory.h"

#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "settings/JSettings.h"

namespace rv::document {

namespace {
// Pause between attempts of deferredRebase while the owner is busy.
constexpr int BusyRetryMs = 50;
}

LayoutHistory::GestureScope::GestureScope(LayoutHistory *history, const QString &label)
    : m_history(history)
{
    if (!history)
        return;
    history->beginGesture(label);
    // Nested scopes read the same serial, since just the outermost beginGesture raises it.
    m_serial = history->gestureSerial();
}

LayoutHistory::GestureScope::~GestureScope()
{
    // clearAll and abandonGesture raise the serial, so a scope that outlives its gesture does
    // nothing here and can't close a newer one by mistake.
    if (m_history && m_history->gestureSerial() == m_serial)
        m_history->endGesture();
}

LayoutHistory::LayoutHistory(ILayoutState *state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{ }

LayoutHistory::~LayoutHistory()
{
    // No stateChanged while the owner tears down.
    blockSignals(true);
    m_steps.clear();
}

// There is no cursor in the list; each step carries its own applied flag, because pages are undone
// independently. Undo takes the newest applied step that is visible.
int LayoutHistory::undoTarget() const
{
    for (int i = int(m_steps.size()) - 1; i >= 0; --i) {
        if (m_steps[i].applied && visible(m_steps[i]))
            return i;
    }
    return -1;
}

// Redo takes the oldest undone step: after undoing C and then B, it brings back B first, then C.
int LayoutHistory::redoTarget() const
{
    for (int i = 0; i < int(m_steps.size()); ++i) {
        if (!m_steps[i].applied && visible(m_steps[i]))
            return i;
    }
    return -1;
}

QString LayoutHistory::undoText() const
{
    const int i = undoTarget();
    return i < 0 ? QString() : m_steps[i].label;
}

QString LayoutHistory::redoText() const
{
    const int i = redoTarget();
    return i < 0 ? QString() : m_steps[i].label;
}

int LayoutHistory::pageStepCount(int contextId, bool appliedOnly) const
{
    return int(std::count_if(m_steps.begin(), m_steps.end(),
        [&](const Step &s) { return !s.global && s.contextId == contextId && (!appliedOnly || s.applied); }));
}

int LayoutHistory::contextsWithPageSteps() const
{
    QSet<int> contexts;
    for (const Step &s : m_steps) {
        if (!s.global)
            contexts.insert(s.contextId);
    }
    return int(contexts.size());
}

int LayoutHistory::globalStepCount(bool appliedOnly) const
{
    return int(std::count_if(m_steps.begin(), m_steps.end(),
        [&](const Step &s) { return s.global && (!appliedOnly || s.applied); }));
}

void LayoutHistory::watchDocumentFields(rv::settings::JSettings *settings)
{
    const auto watch = [&](auto signal) {
        // The unique connection keeps a second call with the same settings from firing
        // documentFieldChanged twice per change.
        connect(settings, signal, this, &LayoutHistory::documentFieldChanged, Qt::UniqueConnection);
    };
    watch(&rv::settings::JSettings::paperXChanged);
    watch(&rv::settings::JSettings::paperYChanged);
    watch(&rv::settings::JSettings::paperXuserChanged);
    watch(&rv::settings::JSettings::paperYuserChanged);
    watch(&rv::settings::JSettings::xMarginChanged);
    watch(&rv::settings::JSettings::xMarginRightChanged);
    watch(&rv::settings::JSettings::yMarginChanged);
    watch(&rv::settings::JSettings::yMarginBottomChanged);
    watch(&rv::settings::JSettings::linkMarginsChanged);
}

void LayoutHistory::adoptActivePage()
{
    const std::int32_t id = m_state->activeContextId();
    if (id == m_activeContext)
        return;
    m_activeContext = id;
    // The gesture's start state belongs to the page just left, so endGesture must not record it.
    if (m_gestureDepth > 0)
        m_gestureTainted = true;
    emit stateChanged();
}

void LayoutHistory::rebase()
{
    // In the middle of an apply the state is half written and would make a false baseline.
    if (!m_applying)
        m_baseline = m_state->captureState();
}

// The flag keeps the signals caused by these writes from being recorded or from clearing the
// history. The guard puts back the earlier value, so nested applies stay marked until the outer
// one ends.
void LayoutHistory::guardedApply(const LayoutState &state, std::uint32_t mask)
{
    const bool wasApplying = m_applying;
    m_applying = true;
    const auto restore = qScopeGuard([&] { m_applying = wasApplying; });
    m_state->applyState(state, mask);
}

// An empty mask adds no step, but the baseline is still refreshed.
void LayoutHistory::commit(const LayoutState &before, const LayoutState &after, const QString &label)
{
    const std::uint32_t diff = diffLayoutStates(before, after);
    const std::uint32_t docBits = diff & LayoutField::DocumentFields;
    // Without a page only paper and margins mean anything.
    const std::uint32_t mask = after.contextId < 0 ? docBits : diff;
    if (mask != 0) {
        const bool global = docBits != 0;
        // A new step invalidates the redo steps it could conflict with; other pages keep theirs.
        std::erase_if(m_steps, [&](const Step &s) {
            return !s.applied && (global || s.global || s.contextId == after.contextId);
        });
        m_steps.push_back(Step {global, after.contextId, before, after, mask, label, true});
        trimScope(global, after.contextId);

        // The owner may have corrected the values while they were written (clamps); hold it to the record.
        const LayoutState live = m_state->captureState();
        const bool drifted = live.contextId != after.contextId || (diffLayoutStates(live, after) & mask) != 0;
        // A page step is written again just while its page is active, so the values don't land on
        // another page.
        if (drifted && (global || m_state->activeContextId() == after.contextId))
            guardedApply(after, mask);
        runPendingRequests();
    }
    rebase();
    emit stateChanged();
}

// Global steps and the steps of each page are counted apart, and the oldest of the scope goes
// first, so busy work on one page doesn't push out another page's history.
void LayoutHistory::trimScope(bool global, std::int32_t contextId)
{
    auto inScope = [&](const Step &s) { return global ? s.global : (!s.global && s.contextId == contextId); };
    while (std::count_if(m_steps.begin(), m_steps.end(), inScope) > MaxStepsPerScope)
        m_steps.erase(std::find_if(m_steps.begin(), m_steps.end(), inScope));
}

void LayoutHistory::recordChange(const QString &label)
{
    // Within a gesture endGesture records the whole change, and during an apply the change is the
    // history's own.
    if (m_gestureDepth > 0 || m_applying)
        return;
    // Changes made while the owner is busy are taken into the baseline without a step.
    if (m_state->isLayoutBusy()) {
        rebase();
        return;
    }
    adoptActivePage();
    const LayoutState live = m_state->captureState();
    // A change made across a page switch, or with no page, is never recorded this way.
    if (live.contextId >= 0 && live.contextId == m_baseline.contextId)
        commit(m_baseline, live, label);
    else
        m_baseline = live;
}

void LayoutHistory::beginGesture(const QString &label)
{
    // A nested gesture keeps the outermost start and label; endGesture must be called as often as
    // this, and just the last call records.
    if (m_gestureDepth > 0) {
        ++m_gestureDepth;
        return;
    }
    adoptActivePage();
    m_gestureDepth = 1;
    ++m_gestureSerial;
    m_gestureLabel = label;
    m_gestureStart = m_state->captureState();
    // A start captured while the layout is being written or rebuilt is no valid state to return
    // to, so the gesture is marked at once.
    m_gestureTainted = m_applying || m_state->isLayoutBusy();
}

void LayoutHistory::endGesture()
{
    if (m_gestureDepth == 0)
        return;
    if (--m_gestureDepth > 0)
        return;
    const bool tainted = m_gestureTainted;
    m_gestureTainted = false;
    const LayoutState live = m_state->captureState();
    // Worked out before the checks, because a gesture that can't be recorded still has to clear
    // the history when it changed paper or margins.
    const bool touchedDocument = (diffLayoutStates(m_gestureStart, live) & LayoutField::DocumentFields) != 0;

    if (tainted || m_applying || m_state->isLayoutBusy() || live.contextId != m_gestureStart.contextId) {
        // The captured start means nothing now; a paper or margin change can't be undone safely.
        if (touchedDocument)
            clearAll();
        else
            rebase();
        return;
    }
    // Paper or margins re-flow multi-page text over other pages: no page step stays meaningful.
    if (touchedDocument && m_gestureStart.multipageFlow) {
        clearAll();
        return;
    }
    adoptActivePage();
    commit(m_gestureStart, live, m_gestureLabel);
}

void LayoutHistory::resyncBaseline()
{
    rebase();
}

void LayoutHistory::undo()
{
    undoOrRedo(true);
}

void LayoutHistory::redo()
{
    undoOrRedo(false);
}

void LayoutHistory::undoOrRedo(bool isUndo)
{
    // Inside a gesture an undo would change the state that the gesture is going to compare with
    // its start.
    if (m_gestureDepth > 0 || m_applying || m_state->isLayoutBusy())
        return;
    adoptActivePage();
    const int i = isUndo ? undoTarget() : redoTarget();
    if (i < 0)
        return;
    const Step &step = m_steps[i];
    std::uint32_t mask = step.mask;
    // This can occur when the later step is hidden from undoTarget. If the page fields are bits
    // 0011, the step's mask is 0101 and the later one's is 0001, the mask becomes 0100 and the
    // later placement stays.
    if (step.global) {
        // Later placement edits of the same page that are still in force win over the document step.
        for (std::size_t j = i + 1; j < m_steps.size(); ++j) {
            const Step &later = m_steps[j];
            if (!later.global && later.applied && later.contextId == step.contextId)
                mask &= ~(later.mask & LayoutField::PageFields);
        }
    }
    const LayoutState &target = isUndo ? step.before : step.after;
    if (step.global || m_state->activeContextId() == target.contextId)
        guardedApply(target, mask);
    // The list never changes while applying, so i still names the step.
    m_steps[i].applied = !isUndo;
    // Has to follow the flag change: a queued clear may empty m_steps, after which i and the
    // references into the list are no longer valid.
    runPendingRequests();
    rebase();
    emit stateChanged();
}

// Also ends an open gesture; the raised serial tells its scopes that they are stale.
void LayoutHistory::clearAll()
{
    if (m_applying) {
        m_pendingClearAll = true;
        return;
    }
    m_steps.clear();
    ++m_gestureSerial;
    m_gestureDepth = 0;
    m_gestureTainted = false;
    adoptActivePage();
    rebase();
    // The caller may still be changing the layout, so the baseline is taken again once control is
    // back in the event loop.
    scheduleRebase();
    emit stateChanged();
}

// Ends the gesture without a step and returns whether paper or margins had changed in it. Callers
// then clear everything, since that change is in no step and the remaining ones no longer fit.
bool LayoutHistory::abandonGesture()
{
    if (m_gestureDepth == 0)
        return false;
    const std::uint32_t diff = diffLayoutStates(m_gestureStart, m_state->captureState());
    ++m_gestureSerial;
    m_gestureDepth = 0;
    m_gestureTainted = false;
    return (diff & LayoutField::DocumentFields) != 0;
}

void LayoutHistory::clearActive()
{
    if (m_applying) {
        m_pendingClearActive = true;
        return;
    }
    dropPageStepsWhere(false);
}

void LayoutHistory::dropAllPageSteps()
{
    if (m_applying) {
        m_pendingDropAllPages = true;
        return;
    }
    dropPageStepsWhere(true);
}

void LayoutHistory::dropPageStepsWhere(bool allPages)
{
    adoptActivePage();
    // Global steps survive here, unless the abandoned gesture below forces a full clear.
    std::erase_if(
        m_steps, [&](const Step &s) { return !s.global && (allPages || s.contextId == m_activeContext); });
    if (abandonGesture()) {
        clearAll();
        return;
    }
    rebase();
    scheduleRebase();
    emit stateChanged();
}

void LayoutHistory::dropPageSteps(const QSet<int> &contextIds)
{
    if (contextIds.isEmpty())
        return;
    if (m_applying) {
        m_pendingDropContexts.unite(contextIds);
        return;
    }
    // Asked before the erase, after which the count would be 0. If just other pages lose steps,
    // the open gesture and the baseline stay valid.
    const bool hit = contextIds.contains(m_activeContext) && pageStepCount(m_activeContext) > 0;
    const std::size_t removed = std::erase_if(
        m_steps, [&](const Step &s) { return !s.global && contextIds.contains(s.contextId); });
    if (removed == 0)
        return;
    if (hit) {
        if (abandonGesture()) {
            clearAll();
            return;
        }
        rebase();
        scheduleRebase();
    }
    emit stateChanged();
}

// Takes each request out before acting on it, so none runs twice. The widest goes first: clearing
// everything covers the rest, and dropping all page steps covers the two narrower requests.
void LayoutHistory::runPendingRequests()
{
    const bool clearAllRequested = std::exchange(m_pendingClearAll, false);
    const bool dropAllRequested = std::exchange(m_pendingDropAllPages, false);
    const bool clearActiveRequested = std::exchange(m_pendingClearActive, false);
    const QSet<int> dropIds = std::exchange(m_pendingDropContexts, {});
    if (clearAllRequested) {
        clearAll();
        return;
    }
    if (dropAllRequested) {
        dropAllPageSteps();
        return;
    }
    if (clearActiveRequested)
        clearActive();
    if (!dropIds.isEmpty())
        dropPageSteps(dropIds);
}

void LayoutHistory::activeContextChanged()
{
    adoptActivePage();
    if (!m_applying && !m_state->isLayoutBusy()) {
        // An open gesture was already marked by adoptActivePage, and its end will renew the
        // baseline.
        if (m_gestureDepth == 0)
            rebase();
        return;
    }
    scheduleRebase();
}

void LayoutHistory::scheduleRebase()
{
    // Several requests share one pending rebase. The flag stays set during the retries too, so a
    // second chain of timers can't start.
    if (m_rebaseScheduled)
        return;
    m_rebaseScheduled = true;
    QTimer::singleShot(0, this, &LayoutHistory::deferredRebase);
}

void LayoutHistory::deferredRebase()
{
    // The baseline must end up describing the settled page, however long the owner stays busy.
    if (m_gestureDepth > 0 || m_applying || m_state->isLayoutBusy()) {
        QTimer::singleShot(BusyRetryMs, this, &LayoutHistory::deferredRebase);
        return;
    }
    m_rebaseScheduled = false;
    rebase();
}

void LayoutHistory::documentFieldChanged()
{
    // Paper or margins written outside a gesture (machine change, profile, reset) void every recorded state.
    if (m_gestureDepth > 0 || m_applying)
        return;
    clearAll();
}

}  // namespace rv::document
