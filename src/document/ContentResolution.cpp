// A text document's content for one CSV row: merged, with handwriting from
// the outside service where its fonts ask for it, and kept in the
// resolved-text store so a page keeps the same handwriting while nothing it
// was made from changes.
#include "document/ContentResolution.h"

#include <optional>

#include "document/DocumentPages.h"
#include "document/GenerationGuard.h"
#include "document/MergeFacts.h"
#include "document/MergeRows.h"
#include "document/MergeTexts.h"
#include "document/OpenableType.h"
#include "document/PageSnapshot.h"
#include "gcodecore/svg/SvgLog.h"
#include "settings/JSettings.h"
#include "text/FontNames.h"
#include "text/TextDocumentHandler.h"
#include "text/TextPreflight.h"
#include "text/TextRenderRequest.h"
#include "text/TextSeeds.h"

namespace rv::document {

namespace {

// What a document resolve says, in the terms the controller acts on.
struct ResolveOutcome
{
    // The preflight ran. This can be true together with fatal, so resolve() tests both before it
    // uses the content.
    bool ok = false;
    bool fatal = false;
    // The fatal problem is the signature (its codes only).
    bool signature = false;
    // Nothing in it needs asking again: no error and the service answered.
    bool cacheable = false;
};

ResolveOutcome outcomeOf(const rv::text::DocumentPreflight &resolved)
{
    ResolveOutcome outcome;
    outcome.ok = resolved.ran;
    outcome.fatal = resolved.hasErrors;
    // Copied whether or not there are errors; it has a meaning only once fatal is set, and
    // resolve() reads it only there.
    outcome.signature = resolved.softOnly;
    outcome.cacheable = !resolved.hasErrors && resolved.serviceOk;
    return outcome;
}

}  // namespace

ContentResolution::ContentResolution(
    const DocumentPages &pages, GenerationGuard &guard, const MergeRows &merge, Ties ties)
    : m_pages(pages)
    , m_guard(guard)
    , m_merge(merge)
    , m_ties(std::move(ties))
{ }

rv::text::TextDocumentKind ContentResolution::documentKindFor(OpenableType type)
{
    if (type == OpenableType::Rtf)
        return rv::text::TextDocumentKind::Rtf;
    if (type == OpenableType::Html)
        return rv::text::TextDocumentKind::Html;
    return rv::text::TextDocumentKind::Plain;
}

// Builds the store key that resolve() and pruneResolvedTexts() share, so both must go through here
// to agree on an entry. Flags 0x101 force the merge on, 0x100 forces it off, and 0 leaves it to
// the setting, where missing settings count as off.
rv::text::ResolvedTextKey ContentResolution::effectiveRowSeed(int slot, int row, int flags) const
{
    const bool merge = (flags & kMergeFlagGiven) ? (flags & kMergeFlagOn) != 0
                                                 : (m_settings && m_settings->textDataMergeEnabled());
    // Unmerged content is the same for any row, so it shares the row -1: slot 0, row 5 with flags
    // 0x100 gives {0, -1}. With the merge on, a negative row becomes the start row of the range,
    // so row -1 and a start of 3 give {0, 3}.
    int effectiveRow = -1;
    if (merge)
        effectiveRow = row >= 0 ? row : (m_settings ? m_settings->textDataRowStart() : 1);
    return {slot, effectiveRow};
}

// Looks for kept content first and runs the document preflight only when the store has none that
// matches. The answer is then either frozen (stored), ephemeral (for this render), or an error
// with ok left false.
ResolvedContent ContentResolution::resolve(int slot, int row, int flags)
{
    ResolvedContent answer;
    if (!m_templates.find(slot)) {
        qCWarning(rvsvgcore::logSvg) << "resolvedContentForDocument: template entry" << slot
                                     << "missing; regenerating from source"
                                     << "(lifecycle bug if this recurs)";
        if (!regenerateTemplate(slot)) {
            answer.error = QStringLiteral("template content unavailable for %1").arg(slot);
            return answer;
        }
    }
    // Must come before the facts are read below: the CSV hash and the signature fact both go into
    // the check that decides whether kept content still holds.
    m_ties.ensureMergePreflight();
    rv::settings::TextRenderSettings settings = m_ties.renderSettings();
    if (flags & kMergeFlagGiven)
        settings.dataMergeEnabled = (flags & kMergeFlagOn) != 0;
    const bool merge = settings.dataMergeEnabled;

    const rv::text::ResolvedTextKey key = effectiveRowSeed(slot, row, flags);
    // Looked up after the possible regeneration above, which may just have filled the slot.
    const rv::text::TextContent *stored = m_templates.find(slot);
    const std::optional<std::int32_t> revision = m_templates.revision(slot);
    if (!stored || !revision) {
        answer.error = QStringLiteral("template content unavailable for %1").arg(slot);
        return answer;
    }
    const MergePreflightFacts &facts = m_merge.facts();
    const rv::text::TextRenderRequest request = rv::text::textRenderRequestFrom(settings);
    // Kept content is tied to the template revision, the CSV hash and the render request. Unmerged
    // content gets a blank hash, so a changed CSV does not make it stale.
    const rv::text::ResolvedTextCheck check {*revision, merge ? facts.csvHash.toStdString() : std::string(),
        static_cast<std::int32_t>(rv::text::resolvedContentKey(request, key.row, facts.usesSignatureTokens))};

    rv::text::ResolvedTextStatus status = rv::text::ResolvedTextStatus::Missing;
    // A hit returns before the preflight, so the service is not asked again and the handwriting
    // stays as it was. On a miss, status holds the lookup's reason, which is logged below if the
    // service gets called.
    if (const rv::text::TextContent *kept = m_resolved.lookup(key, check, &status)) {
        answer.ok = true;
        answer.frozen = true;
        answer.content = *kept;
        return answer;
    }

    // A copy, because the font names are rewritten in it and the template must stay as it was
    // read.
    rv::text::TextContent content = *stored;
    resolveFontNames(content, settings);
    std::optional<rv::text::CsvSelection> csv;
    if (merge)
        csv = rv::text::CsvSelection {settings.csvFilePath, key.row, settings.stripWhitespace};
    const rv::text::DocumentPreflight resolved = rv::text::preflightDocument(content, request, csv);
    const ResolveOutcome outcome = outcomeOf(resolved);
    const QString error = QString::fromStdString(resolved.error);
    if (resolved.serviceCount > 0)
        qCWarning(rvsvgcore::logSvg) << "Scriptalizer resolve:" << resolved.serviceCount << "call(s) for"
                                     << slot << "/" << key.row << "- trigger component"
                                     << static_cast<int>(status);

    // A preflight that did not run is an ordinary error: fatal stays false and the guard is not
    // told.
    if (!outcome.ok) {
        answer.error = error;
        return answer;
    }
    if (outcome.fatal) {
        // The prefix "merge failed: " takes 14 characters, so its clip limit of 49 plus 14 matches
        // the limit of 63 for a signature message.
        const QString message = outcome.signature
            ? firstMessageClipped(error, 63)
            : QStringLiteral("merge failed: %1").arg(firstMessageClipped(error, 49));
        qCWarning(rvsvgcore::logSvg).noquote()
            << "resolvedContentForDocument: fatal merge for" << slot << "/" << key.row << "-" << message;
        answer.error = message;
        answer.fatal = true;
        m_guard.storeResolutionError(message, outcome.signature);
        return answer;
    }
    answer.ok = true;
    answer.content = resolved.content;
    // Stored under the check computed before the preflight, so a later lookup compares against the
    // inputs this content was made from.
    if (outcome.cacheable) {
        m_resolved.store(key, resolved.content, check);
        answer.frozen = true;
        return answer;
    }
    // Still a usable answer with ok set, but nothing is stored, so the next resolve for this key
    // runs the preflight again.
    answer.ephemeral = true;
    answer.serviceMessage = error;
    qCInfo(rvsvgcore::logSvg).noquote() << "Scriptalize unavailable; rendered as typed text"
                                        << "this pass, nothing frozen" << error;
    if (!error.isEmpty())
        emit serviceFailed(error);
    return answer;
}

std::string ContentResolution::svgForRender(
    int slot, int row, const std::string &fallback, bool *resolveFailed)
{
    // Cleared first so that each early return of the fallback leaves 0 behind. Below, 1 marks
    // resolved content and 2 the unmerged template text.
    m_guard.setTextContent(0, false);
    if (resolveFailed)
        *resolveFailed = false;
    rv::text::TextDocumentHandler *document = m_ties.textDocument();
    if (!m_settings || !document)
        return fallback;

    const rv::settings::TextRenderSettings settings = m_ties.renderSettings();
    // resolve() asks for this as well, but the unmerged branch below never gets that far.
    if (settings.dataMergeEnabled)
        m_ties.ensureMergePreflight();
    // A page re-rendered in place is drawn as it will be generated: resolved.
    const bool resolvedPath
        = !settings.dataMergeEnabled || settings.previewMerge || m_pages.pageRerenderInProgress();
    // Reached when the merge is on, the merge preview is off and no page is being re-rendered in
    // place: the template is drawn with its merge fields unfilled.
    if (!resolvedPath) {
        const rv::text::TextContent *stored = m_templates.find(slot);
        const std::string unmerged = stored ? document->generateSvgFor(*stored) : std::string();
        if (unmerged.empty())
            return fallback;
        m_guard.setTextContent(2, false);
        return unmerged;
    }

    // Flags 0 let the merge setting decide, as it did for the branch above.
    const ResolvedContent resolved = resolve(slot, row, 0);
    if (!resolved.ok) {
        qCWarning(rvsvgcore::logSvg).noquote()
            << "Text render: resolve failed, raw path stands:" << resolved.error;
        // Set to true just for a fatal merge; a missing template or a preflight that did not run
        // returns the fallback with the flag still false.
        if (resolveFailed)
            *resolveFailed = resolved.fatal;
        return fallback;
    }
    std::string svg = document->generateSvgFor(resolved.content);
    if (svg.empty())
        return fallback;
    m_guard.setTextContent(1, resolved.frozen);
    // Comes after the empty-SVG check, so neither a fallback nor an unmerged drawing sends it.
    emit signatureFound();
    return svg;
}

bool ContentResolution::regenerateTemplate(int slot)
{
    const std::optional<TextDocumentLoadResult> read = m_ties.slotSource(slot);
    if (!read || !read->ok || !read->isTextDocument || !m_settings)
        return false;
    // A scratch handler does the parsing, so the open document's own handler keeps its content.
    // The store is written only after the load succeeds.
    rv::text::TextDocumentHandler scratch(m_settings);
    if (!scratch.load(QByteArray::fromStdString(read->text), documentKindFor(read->type), false))
        return false;
    m_templates.set(slot, scratch.content());
    return true;
}

bool ContentResolution::restoreTemplate(int slot, const QByteArray &payload)
{
    // A slot left without a template is not lost: resolve() reads it again from its source when it
    // is needed.
    if (m_templates.restore(slot, std::string_view(payload.constData(), std::size_t(payload.size()))))
        return true;
    qCWarning(rvsvgcore::logSvg) << "restoreTemplateEntry: corrupt template payload"
                                 << "for index" << slot << "- entry skipped";
    return false;
}

bool ContentResolution::restoreResolved(int slot, int row, const QByteArray &blob)
{
    // The row goes into the key as given, without effectiveRowSeed(), so callers pass the
    // effective row: -1 for unmerged content.
    if (m_resolved.restoreEntry({slot, row}, std::string_view(blob.constData(), std::size_t(blob.size()))))
        return true;
    qCWarning(rvsvgcore::logSvg) << "Resolved entry" << slot << "/" << row
                                 << "did not restore; re-resolving on next need";
    return false;
}

// Rebuilds the keys the open pages resolve under and drops the other entries. A key built
// differently here would throw away handwriting that a page still uses.
int ContentResolution::pruneResolvedTexts()
{
    const Pages pages = m_ties.pages();
    std::vector<rv::text::ResolvedTextKey> keep;
    if (pages.flowed) {
        // For flowed text the row itself decides, not the merge setting: row 4 gives {0, 4} with
        // the merge forced on, and row -1 gives {0, -1} with it forced off.
        for (const int row : pages.rows)
            keep.push_back(effectiveRowSeed(0, row, kMergeFlagGiven | (row >= 0 ? kMergeFlagOn : 0)));
        if (pages.rows.empty())
            keep.push_back(effectiveRowSeed(0, -1, kMergeFlagGiven));
    } else if (pages.rows.empty()) {
        keep.push_back(effectiveRowSeed(0, -1, 0));
    } else {
        // With the merge on, rows 2 and 5 keep {0, 2} and {1, 5} in a file batch, where the page
        // number is the slot, but {0, 2} and {0, 5} otherwise.
        for (std::size_t i = 0; i < pages.rows.size(); ++i)
            keep.push_back(effectiveRowSeed(pages.fileBatch ? static_cast<int>(i) : 0, pages.rows[i], 0));
    }
    return static_cast<int>(m_resolved.pruneTo(keep));
}

// Kinds 1, 2, 1 in a file batch keep slots 0 and 2. Outside a batch slot 0 is the one candidate,
// kept unless the open document is of kind 2.
int ContentResolution::pruneTemplates()
{
    const Pages pages = m_ties.pages();
    std::vector<int> keep;
    if (pages.fileBatch) {
        // Pages drawn from an effective source keep no template.
        for (std::size_t i = 0; i < pages.kinds.size(); ++i) {
            if (pages.kinds[i] != 2)
                keep.push_back(static_cast<int>(i));
        }
    } else if (pages.currentKind != 2) {
        keep.push_back(0);
    }
    return static_cast<int>(m_templates.pruneTo(keep));
}

void ContentResolution::resolveFontNames(
    rv::text::TextContent &content, const rv::settings::TextRenderSettings &settings)
{
    const std::string fallback = rv::text::internalFontName(settings.fontSelection);
    const auto resolve = [&](std::optional<std::string> &family) {
        // A family that is set is translated to its engine name, and an absent one takes the
        // selected font, so no family is left unset afterwards.
        family = family ? rv::text::internalFontName(*family) : fallback;
    };
    for (rv::text::TextParagraph &paragraph : content.paragraphs) {
        for (rv::text::TextRun &run : paragraph.runs)
            resolve(run.fontFamily);
    }
    resolve(content.fontFamily);
}

}  // namespace rv::document
