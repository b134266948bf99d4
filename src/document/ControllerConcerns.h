#pragma once

// The concern classes a document controller built, for the tests and
// benchmarks that drive one of them with the real neighbours the controller
// wired it to. The program reaches them only through the controller.
#include "document/svgConverterPrivate.h"

namespace rv::document {

struct ControllerConcerns
{
    static ActivePageRender &activePageRender(const svgConverter &c) { return *c.d->render; }
    static ArtworkPlacement &artworkPlacement(const svgConverter &c) { return *c.d->placement; }
    static DataMerge &dataMerge(const svgConverter &c) { return *c.d->dataMerge; }
    static FileBatch &fileBatch(const svgConverter &c) { return *c.d->fileBatch; }
    static FlowBackgroundRender &flowBackground(const svgConverter &c) { return *c.d->background; }
    static FlowPagination &flowPagination(const svgConverter &c) { return *c.d->pagination; }
    static JobSummaries &jobSummaries(const svgConverter &c) { return *c.d->jobSummaries; }
    static KeyReconciliation &keyReconciliation(const svgConverter &c) { return *c.d->keys; }
    static MergeBatch &mergeBatch(const svgConverter &c) { return *c.d->mergeBatch; }
    static OutputNaming &outputNaming(const svgConverter &c) { return *c.d->naming; }
    static PageSwitch &pageSwitch(const svgConverter &c) { return *c.d->pageSwitch; }
    static RenderedExport &renderedExport(const svgConverter &c) { return *c.d->renderedExport; }
    static SignatureFile &signatureFile(const svgConverter &c) { return *c.d->signature; }
    static SnapshotCache &snapshotCache(const svgConverter &c) { return c.d->snapshotCache; }
    static TextDocumentRender &textRender(const svgConverter &c) { return *c.d->textRender; }
};

}  // namespace rv::document
