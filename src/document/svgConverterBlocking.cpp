// What blocks generation and export, as the blocking rules say it, and the
// warnings about a document that generates anyway. Computed on every read.
#include <QMetaEnum>

#include "document/BlockingRules.h"
#include "document/GenerationResults.h"
#include "document/MergeRows.h"
#include "document/TextDocumentRender.h"
#include "document/svgConverterPrivate.h"
#include "settings/JSettings.h"

namespace rv::document {

BlockingRules &svgConverter::blockingRules() const
{
    return *d->blocking;
}

QString svgConverter::blockingErrorMessage() const
{
    return d->blocking->current().message;
}

QString svgConverter::blockingErrorKind() const
{
    return QString::fromLatin1(QMetaEnum::fromType<BlockingKind>().valueToKey(d->blocking->current().kind));
}

bool svgConverter::blockingErrorIsSignature() const
{
    return d->blocking->current().kind == DocumentKinds::Signature;
}

bool svgConverter::canGenerate() const
{
    return d->blocking->current().kind == DocumentKinds::None;
}

QStringList svgConverter::warningMessages() const
{
    // What the last program of this page left out comes first: it is missing from the paper.
    const bool programmed = d->programShown();
    const std::optional<rv::gcode::UndrawnNote> unlisted = programmed ? std::nullopt : d->unlistedKeysNow();
    QStringList messages = GenerationResults::undrawnTexts(
        d->generator, d->live.image().get(), programmed, d->marginCutNow, unlisted ? &*unlisted : nullptr);
    messages << GenerationResults::textRenderTexts(
        d->generator, programmed, d->textRender->missingGlyphs(), d->textRender->skippedText());
    const QString unrendered
        = GenerationResults::unrenderedText(d->documentWarnings.contains(0), d->documentWarnings.contains(1));
    if (!unrendered.isEmpty())
        messages << unrendered;
    return messages;
}

bool svgConverter::hasPlottableContent() const
{
    return d->live.hasContent()
        && !(d->context.settings() && d->context.settings()->textPreviewMerge() && d->merge->rangeFatal());
}

}  // namespace rv::document
