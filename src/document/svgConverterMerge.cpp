// The CSV data merge as the interface and the other concerns reach it: the
// data merge runs the preflights and takes what every render reports; the
// merge rows keep what they find.
#include "document/ContentResolution.h"
#include "document/DataMerge.h"
#include "document/FlowTexts.h"
#include "document/MergeRows.h"
#include "document/OpenableType.h"
#include "document/PageSwitch.h"
#include "document/TextDocumentRender.h"
#include "document/svgConverterPrivate.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "text/TextDocumentHandler.h"
#include "text/TextRenderRequest.h"

#include <cmath>

namespace rv::document {

// Needs merge, content, texts and pageSwitch in place, since they are dereferenced here and the
// data merge is built on the references. The ties capture only this and look things up when they
// are called, so textRender isn't touched until the data merge asks for something.
void svgConverter::makeDataMerge()
{
    d->dataMerge
        = std::make_unique<DataMerge>(d->pages, d->context, *d->merge, *d->content, *d->texts, *d->pageSwitch,
            DataMerge::Ties {
                [this] { return d->textRender->settings(); },
                [this] { return mergePreflightKey(); },
                [this] { return getCurrentSvgSource(); },
                [this](int slot) {
                    // An empty string covers both a slot without a template and a text document
                    // handler that doesn't exist yet, so the caller can't tell the two apart.
                    const rv::text::TextContent *content = d->content->templates().find(slot);
                    if (!content || !d->textRender->document())
                        return std::string();
                    return d->textRender->document()->generateSvgFor(*content);
                },
                [this](QString *error) { return d->mergeSourceText(error); },
            });
    const DataMerge *dataMerge = d->dataMerge.get();
    // A changed preflight can also change the blocking error, so this goes through
    // notifyPreflightChanged, which emits both signals, instead of being wired to one of them.
    connect(dataMerge, &DataMerge::preflightChanged, this, [this] { d->notifyPreflightChanged(); });
    connect(dataMerge, &DataMerge::csvPreviewChanged, this, &svgConverter::csvPreviewDataChanged);
    connect(dataMerge, &DataMerge::toast, this, &svgConverter::requestToast);
}

MergeRows &svgConverter::mergeRows() const
{
    return *d->merge;
}

QStringList svgConverter::preflightFieldNames() const
{
    return d->merge->facts().fieldNames;
}

QStringList svgConverter::preflightCsvColumns() const
{
    return d->merge->facts().csvColumns;
}

QStringList svgConverter::preflightMissingFields() const
{
    return d->merge->facts().missingFields;
}

int svgConverter::preflightCsvRowCount() const
{
    return d->merge->facts().csvRowCount;
}

int svgConverter::preflightMaxFutureOffset() const
{
    return d->merge->facts().maxFutureOffset;
}

bool svgConverter::preflightCsvValid() const
{
    return d->merge->facts().csvValid;
}

QString svgConverter::preflightCsvErrorMessage() const
{
    return d->merge->csvErrorMessage();
}

QString svgConverter::preflightCsvErrorSummary() const
{
    return d->merge->csvErrorSummary();
}

// The note shows only beside a valid CSV. While the CSV is invalid the result is empty even if the
// facts still hold a note, so it can't stand next to the error message.
QString svgConverter::preflightCsvNote() const
{
    return d->merge->facts().csvValid ? d->merge->facts().csvNote : QString();
}

bool svgConverter::preflightHasRun() const
{
    return d->merge->facts().hasRun;
}

bool svgConverter::preflightSignatureBlocked() const
{
    return d->merge->facts().signatureBlocked;
}

QString svgConverter::preflightSignatureMessage() const
{
    return d->merge->facts().signatureMessage;
}

QString svgConverter::preflightMissingFieldsMessage() const
{
    return d->merge->missingFieldsMessage();
}

QStringList svgConverter::csvPreviewColumns() const
{
    return d->merge->previewColumns();
}

QVariantList svgConverter::csvPreviewRows() const
{
    return d->merge->previewRows();
}

int svgConverter::csvPreviewTotalRows() const
{
    return d->merge->previewTotalRows();
}

int svgConverter::csvPreviewFirstRowIndex() const
{
    return d->merge->previewFirstRowIndex();
}

// Emits the pair of signals that belong to a preflight result. onMergeEnabledChanged uses it too,
// so whatever else alters the result should come through here rather than emit one signal alone.
void svgConverter::Private::notifyPreflightChanged()
{
    emit q.preflightResultChanged();
    emit q.blockingErrorChanged();
}

// Returns the source text for the merge, or nullopt with the reason in error. The error is written
// without a null check, so the caller must pass a valid pointer, and it stays untouched on
// success.
std::optional<std::string> svgConverter::Private::mergeSourceText(QString *error)
{
    // A text document without an effective input source exists only in the handler, so its SVG is
    // generated from there. With an effective source, or for other kinds of document, the text is
    // loaded below.
    if (context.textKind() == TextDocument && !inputSources.hasEffective(context.docId())) {
        if (textRender->document() && !textRender->document()->svgBody().empty())
            return textRender->document()->generateSvg();
        *error = QStringLiteral("No text document content available");
        return std::nullopt;
    }
    const TextDocumentLoadResult read = loadSourceFor(context.docId(), context.inputFile());
    if (!read.ok) {
        *error = QString::fromStdString(read.error);
        return std::nullopt;
    }
    return read.text;
}

QVariantMap svgConverter::preflightMerge()
{
    return d->dataMerge->preflightAnswer();
}

void svgConverter::setStepSizeFromRender(const rv::text::TextRenderResult &result, bool fromTextContent)
{
    // Text that comes from a text content steps by the rows the whole document takes, other text
    // by the rows the render put on one page. With 4 rows per document and 2 per page, the step is
    // 4 in the first case and 2 in the second.
    d->live.setStepSize(fromTextContent ? d->merge->rowsPerDocument() : result.rowsPerPage);
    emit pageStateChanged();
}

void svgConverter::updateTextOverflowScale(const rv::text::TextRenderResult &result)
{
    if (!d->grouping)
        return;
    const double current = d->grouping->textOverflowScale;
    // Equal scales are dropped so that repeated renders don't emit the signal again. NaN never
    // equals anything, itself included, so a NaN on either side is stored and announced each time.
    if (current == result.scale && !std::isnan(current) && !std::isnan(result.scale))
        return;
    d->grouping->textOverflowScale = result.scale;
    emit textOverflowScaleChanged();
}

void svgConverter::invalidateMergeCachesOnCsvChange(const QByteArray &previousCsvHash)
{
    d->dataMerge->csvHashReplaced(previousCsvHash);
}

void svgConverter::clearCsv()
{
    d->dataMerge->clearCsv();
}

}  // namespace rv::document
