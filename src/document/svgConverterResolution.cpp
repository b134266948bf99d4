// What a page is drawn from: the document's source, the stored text of text
// documents and the keys under which pages and resolved texts are kept; the
// content resolution keeps the texts and the controller tells it where the
// open pages' texts come from.
#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

#include "document/ContentResolution.h"
#include "document/DataMerge.h"
#include "document/FlowMatrix.h"
#include "document/GenerationGuard.h"
#include "document/MergeRows.h"
#include "document/OpenableType.h"
#include "document/PageSnapshot.h"
#include "document/TextDocumentRender.h"
#include "document/svgConverterPrivate.h"
#include "gcodecore/svg/SvgLog.h"
#include "settings/JSettings.h"
#include "text/TextDocumentHandler.h"
#include "text/TextRenderRequest.h"
#include "text/TextSeeds.h"

namespace rv::document {

// Texts and sources are looked up here under keys built from the controller's current state: the
// page mode, the active page and the document context. The source getter and the preflight key
// both ask first whether the document has an effective source, and turn to other sources only
// without one. The content resolution made here gets callbacks into the controller instead of
// copies, so each call sees the pages, settings and text document as they are at that moment. Its
// signals come back to the controller to show a toast or to lift a signature block.
rv::text::ResolvedTextKey svgConverter::Private::activeResolvedTextKey() const
{
    // Both ends are checked because the index is cast to an unsigned size for the lookup; an
    // active index of -1 gives row -1.
    const bool validActive = pages.activeIndex() >= 0 && std::size_t(pages.activeIndex()) < pages.size();
    const int activeRow = validActive ? pages[std::size_t(pages.activeIndex())]->mergeRowNumber : -1;
    switch (pages.mode()) {
    case FileBatch:
        // A batch page's own index is its slot, raised to 0 when no page is active.
        return content->effectiveRowSeed(std::max(pages.activeIndex(), 0), activeRow, 0);
    case FlowDocument:
        return content->effectiveRowSeed(0, -1, ContentResolution::kMergeFlagGiven);
    case FlowMerge: {
        // Each flow-merge document is resolved for its own row.
        const int doc = matrix->documents().empty() ? -1 : matrix->activeDocIndex();
        // An empty matrix gives doc -1, so the list is not indexed and the row is -1.
        const int row = doc >= 0 ? matrix->documents()[std::size_t(doc)].row : -1;
        return content->effectiveRowSeed(
            0, row, ContentResolution::kMergeFlagGiven | (row >= 0 ? ContentResolution::kMergeFlagOn : 0));
    }
    default:
        // Flags of 0 carry no merge choice of their own, unlike the two flow modes, which set the
        // given flag.
        return content->effectiveRowSeed(0, activeRow, 0);
    }
}

QByteArray svgConverter::contentDigestFor(const QString &docId)
{
    return d->textRender->contentDigestFor(docId);
}

std::string svgConverter::getCurrentSvgSource()
{
    const bool hasEffective = d->inputSources.hasEffective(d->context.docId());
    const auto sourceText = [&] {
        // A source that can't be read comes back as an empty string, the same as an empty one.
        const std::optional<QByteArray> text
            = d->readSourceFor(d->context.docId(), d->context.inputFile(), false);
        return text ? text->toStdString() : std::string();
    };
    if (d->context.textKind() != TextDocument) {
        if (d->context.sourceKind() != 2 || hasEffective)
            return sourceText();
        // A template document's original is never drawn in its place.
        qCWarning(rvsvgcore::logSvg) << "getCurrentSvgSource: template" << d->context.docId()
                                     << "has no effective source; not drawing its original";
        return {};
    }
    // The effective source wins over the text document's own body, which is drawn only when there
    // is none.
    if (hasEffective)
        return sourceText();
    if (d->textRender->document() && !d->textRender->document()->svgBody().empty())
        return d->textRender->document()->generateSvg();
    qCWarning(rvsvgcore::logSvg) << "getCurrentSvgSource: No text document content available";
    return {};
}

// Collects what a merge preflight depends on: slot, template revision, source, font setup and CSV.
// The source file and the CSV enter by path, modification time and size, so neither has to be read
// here.
svgConverter::MergePreflightKey svgConverter::mergePreflightKey()
{
    MergePreflightKey key;
    key.slot = d->pages.documentSlot();
    key.templateRevision = d->content->templates().revision(key.slot);
    if (d->inputSources.hasEffective(d->context.docId())) {
        // The prefix keeps a document id apart from the plain file path that the same field holds
        // in the other branch.
        key.sourceId = QStringLiteral("effective:") + d->context.docId();
        key.effectiveHash = d->inputSources.effectiveHash(d->context.docId());
    } else if (!key.templateRevision) {
        // The file on disk counts only when there is neither an effective source nor a template
        // revision.
        key.sourceId = d->context.inputFile();
        const QFileInfo source(d->context.inputFile());
        if (source.exists()) {
            key.sourceModifiedMs = source.lastModified().toMSecsSinceEpoch();
            key.sourceSize = source.size();
        }
    }
    const rv::settings::TextRenderSettings settings = d->textRender->settings();
    key.fontSetupHash = rv::text::fontSetupHash(rv::text::textRenderRequestFrom(settings));
    key.csvPath = QString::fromStdString(settings.csvFilePath);
    const QFileInfo csv(key.csvPath);
    if (!key.csvPath.isEmpty() && csv.exists()) {
        key.csvModifiedMs = csv.lastModified().toMSecsSinceEpoch();
        key.csvSize = csv.size();
    }
    return key;
}

std::unique_ptr<ContentResolution> svgConverter::makeContentResolution()
{
    // The ties are filled by position, so the order of these callbacks must match the members of
    // Ties. They capture this and must not be called after the converter is gone.
    auto made = std::make_unique<ContentResolution>(d->pages, *d->guard, *d->merge,
        ContentResolution::Ties {
            [this] { return d->textRender->settings(); },
            [this] { return d->textRender->document(); },
            [this] { d->dataMerge->ensurePreflight(); },
            [this](int slot) -> std::optional<TextDocumentLoadResult> {
                // Outside a file batch the slot is ignored and the context's own document is
                // loaded.
                const bool batchPage
                    = d->pages.mode() == FileBatch && slot >= 0 && std::size_t(slot) < d->pages.size();
                const QString path
                    = batchPage ? d->pages[std::size_t(slot)]->inputFile : d->context.inputFile();
                const QString docId = batchPage ? d->pages[std::size_t(slot)]->docId : d->context.docId();
                // "Unassigned" marks a page without a file, so it is treated like an empty path
                // and no load is tried.
                if (path.isEmpty() || path == QLatin1String("Unassigned"))
                    return std::nullopt;
                return d->loadSourceFor(docId, path);
            },
            [this] {
                ContentResolution::Pages pages;
                pages.flowed = d->pages.mode() == FlowDocument || d->pages.mode() == FlowMerge;
                pages.fileBatch = d->pages.mode() == FileBatch;
                pages.currentKind = d->context.sourceKind();
                // Flowed documents take their rows from the matrix and leave kinds empty;
                // otherwise rows and kinds are filled in step, one of each per page.
                if (pages.flowed) {
                    for (const FlowDocumentEntry &entry : d->matrix->documents())
                        pages.rows.push_back(entry.row);
                    return pages;
                }
                for (const std::unique_ptr<PageSnapshot> &page : d->pages) {
                    pages.rows.push_back(page->mergeRowNumber);
                    pages.kinds.push_back(page->documentKind);
                }
                return pages;
            },
        });
    connect(made.get(), &ContentResolution::serviceFailed, this, [this](const QString &error) {
        emit requestToast(tr("Scriptalizer service failed: %1").arg(error));
    });
    connect(made.get(), &ContentResolution::signatureFound, this, [this] {
        // Without a standing block there is nothing to lift, so the two signals are not sent for
        // each resolved text.
        if (!d->merge->facts().signatureBlocked)
            return;
        // The content resolved, so the signature it needs was there after all.
        d->merge->clearSignatureBlock();
        emit preflightResultChanged();
        emit blockingErrorChanged();
    });
    return made;
}

ContentResolution &svgConverter::contentResolution() const
{
    return *d->content;
}

}  // namespace rv::document
