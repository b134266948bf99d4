// A text document's content for one CSV row: merged, with handwriting from
// the outside service where its fonts ask for it, and kept in the
// resolved-text store so a page keeps the same handwriting while nothing it
// was made from changes.
#include <optional>

#include "document/MergeRows.h"
#include "document/MergeTexts.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/SvgLog.h"
#include "settings/JSettings.h"
#include "text/TextDocumentHandler.h"
#include "text/TextPreflight.h"
#include "text/TextRenderRequest.h"
#include "text/TextSeeds.h"

namespace {

// What a document resolve says, in the terms the controller acts on.
struct ResolveOutcome
{
    bool ok = false;
    // Set when the resolve reported errors; it can be true together with ok, so callers test both.
    bool fatal = false;
    // The fatal problem is the signature (its codes only).
    bool signature = false;
    // Nothing in it needs asking again: no error and the service answered.
    bool cacheable = false;
};

// Signature is copied whatever the other flags say and is read only once fatal is known. A resolve
// that ran without errors while the service was down gives ok true, fatal false and cacheable
// false.
ResolveOutcome outcomeOf(const textbridge::DocumentPreflight &resolved)
{
    ResolveOutcome outcome;
    outcome.ok = resolved.ran;
    outcome.fatal = resolved.hasErrors;
    outcome.signature = resolved.softOnly;
    outcome.cacheable = !resolved.hasErrors && resolved.serviceOk;
    return outcome;
}

}  // namespace

// Works in stages: make sure the template exists, settle the merge settings, look for a kept text,
// and only then resolve and store. The answer is frozen when it comes from the store or was just
// put there, ephemeral when the service let it down, and carries an error when not ok.
svgConverter::ResolvedContent svgConverter::resolvedContentForDocument(int slot, int row, int flags)
{
    ResolvedContent answer;
    if (!m_textTemplates.find(slot)) {
        qCWarning(logSvg) << "resolvedContentForDocument: template entry" << slot
                          << "missing; regenerating from source"
                          << "(lifecycle bug if this recurs)";
        if (!regenerateTemplateEntry(slot)) {
            answer.error = QStringLiteral("template content unavailable for %1").arg(slot);
            return answer;
        }
    }
    // The preflight has to be current before the check is built, since the CSV hash and the
    // signature token flag are read from it.
    ensureMergePreflight();
    TextRenderSettings settings = textRenderSettings();
    // Given alone switches merging off, given with on switches it on, and flags of 0 leave the
    // setting as it is.
    if (flags & kMergeFlagGiven)
        settings.dataMergeEnabled = (flags & kMergeFlagOn) != 0;
    const bool merge = settings.dataMergeEnabled;

    const rv::ResolvedTextKey key = effectiveRowSeed(slot, row, flags);
    // Looked up only now, after the regeneration and the preflight, so no pointer into the store
    // is held across either of them.
    const rv::TextContent *stored = m_textTemplates.find(slot);
    const std::optional<std::int32_t> revision = m_textTemplates.revision(slot);
    if (!stored || !revision) {
        answer.error = QStringLiteral("template content unavailable for %1").arg(slot);
        return answer;
    }
    const TextRenderRequest request = textRenderRequestFrom(settings);
    // The check holds what a kept text was made from: template revision, CSV hash and content key.
    // Without merging the hash is left empty, so a changed CSV doesn't put an unmerged text out of
    // date.
    const rv::ResolvedTextCheck check {*revision,
        merge ? mergePreflight().csvHash.toStdString() : std::string(),
        static_cast<std::int32_t>(
            textbridge::resolvedContentKey(request, key.row, mergePreflight().usesSignatureTokens))};

    rv::ResolvedTextStatus status = rv::ResolvedTextStatus::Missing;
    // On a miss the lookup leaves its reason in status, which the log line after the resolve
    // reports.
    if (const rv::TextContent *kept = m_resolvedTexts.lookup(key, check, &status)) {
        answer.ok = true;
        answer.frozen = true;
        answer.content = *kept;
        return answer;
    }

    // Works on a copy, so the font names resolved next don't alter the stored template.
    rv::TextContent content = *stored;
    resolveFontNames(content, settings);
    std::optional<textbridge::CsvSelection> csv;
    // The row comes from the key, not from the argument, so the text is merged for the same row it
    // is stored under.
    if (merge)
        csv = textbridge::CsvSelection {settings.csvFilePath, key.row, settings.stripWhitespace};
    const textbridge::DocumentPreflight resolved = textbridge::preflightDocument(content, request, csv);
    const ResolveOutcome outcome = outcomeOf(resolved);
    const QString error = QString::fromStdString(resolved.error);
    if (resolved.serviceCount > 0)
        qCWarning(logSvg) << "Scriptalizer resolve:" << resolved.serviceCount << "call(s) for" << slot << "/"
                          << key.row << "- trigger component" << static_cast<int>(status);

    // The resolve didn't run at all. This is reported to the caller only; the guard's merge error
    // is left untouched.
    if (!outcome.ok) {
        answer.error = error;
        return answer;
    }
    if (outcome.fatal) {
        // The prefix "merge failed: " takes 14 characters, so clipping the rest to 49 gives the
        // same limit of 63 as a signature message.
        const QString message = outcome.signature
            ? rv::firstMessageClipped(error, 63)
            : QStringLiteral("merge failed: %1").arg(rv::firstMessageClipped(error, 49));
        qCWarning(logSvg).noquote() << "resolvedContentForDocument: fatal merge for" << slot << "/" << key.row
                                    << "-" << message;
        // The guard is filled before blockingErrorChanged goes out, so whoever listens reads the
        // new error.
        m_guard.mergeErrorStored = true;
        m_guard.preparationFailed = false;
        m_guard.mergeErrorMessage = message;
        m_guard.mergeErrorIsSignature = outcome.signature;
        answer.error = message;
        answer.fatal = true;
        emit blockingErrorChanged();
        return answer;
    }
    answer.ok = true;
    answer.content = resolved.content;
    if (outcome.cacheable) {
        // Stored under the key and check used for the lookup above, so the next call with
        // unchanged inputs returns there without asking the service.
        m_resolvedTexts.store(key, resolved.content, check);
        answer.frozen = true;
        return answer;
    }
    // Still ok and drawn, but not stored, so the next call resolves again and can pick up the
    // handwriting.
    answer.ephemeral = true;
    answer.serviceMessage = error;
    qCInfo(logSvg).noquote() << "Scriptalize unavailable; rendered as typed text"
                             << "this pass, nothing frozen" << error;
    if (!error.isEmpty())
        emit requestToast(tr("Scriptalizer service failed: %1").arg(error));
    return answer;
}

// Returns the fallback whenever no SVG can be made. The guard records what was drawn: 0 for the
// fallback, 1 for resolved content, 2 for the unmerged template.
std::string svgConverter::textDocumentSvgForRender(
    int slot, int row, const std::string &fallback, bool *resolveFailed)
{
    m_guard.lastTextContentSource = 0;
    m_guard.lastTextContentResolved = false;
    if (resolveFailed)
        *resolveFailed = false;
    if (!m_settings || !m_textDocument)
        return fallback;

    const TextRenderSettings settings = textRenderSettings();
    if (settings.dataMergeEnabled)
        ensureMergePreflight();
    // A page re-rendered in place is drawn as it will be generated: resolved.
    const bool resolvedPath = !settings.dataMergeEnabled || settings.previewMerge || m_pageRerenderInProgress;
    // Taken only with merging on, the merge preview off and no page re-render running; the
    // template is then drawn as stored.
    if (!resolvedPath) {
        const rv::TextContent *stored = m_textTemplates.find(slot);
        const std::string unmerged = stored ? m_textDocument->generateSvgFor(*stored) : std::string();
        if (unmerged.empty())
            return fallback;
        m_guard.lastTextContentSource = 2;
        return unmerged;
    }

    const ResolvedContent resolved = resolvedContentForDocument(slot, row, 0);
    if (!resolved.ok) {
        qCWarning(logSvg).noquote() << "Text render: resolve failed, raw path stands:" << resolved.error;
        // Only a fatal merge error is passed on as a failure. A missing template, for example,
        // returns the fallback with the flag still false.
        if (resolveFailed)
            *resolveFailed = resolved.fatal;
        return fallback;
    }
    std::string svg = m_textDocument->generateSvgFor(resolved.content);
    if (svg.empty())
        return fallback;
    m_guard.lastTextContentSource = 1;
    // False for an ephemeral text, although the source above is still marked as resolved.
    m_guard.lastTextContentResolved = resolved.frozen;
    if (m_merge->facts().signatureBlocked) {
        // The content resolved, so the signature it needs was there after all.
        m_merge->clearSignatureBlock();
        emit preflightResultChanged();
        emit blockingErrorChanged();
    }
    return svg;
}
