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

    // The state homes the concerns share.
    static DocumentPages &pageList(const svgConverter &c) { return c.d->pages; }
    static DocumentContext &context(const svgConverter &c) { return c.d->context; }

    // The grouping cap of the last shape processing, and how many 16 ms
    // slices it waits for the answer to the limit question.
    static bool capApplied(const svgConverter &c) { return c.d->capApplied; }
    static std::int32_t appliedCap(const svgConverter &c) { return c.d->appliedCap; }
    static void setLimitWaitSlices(svgConverter &c, int slices) { c.d->limitWaitSlices = slices; }
    // The generator's last run and the inputs it draws with.
    static rv::gcode::GCodeGenerator &generator(const svgConverter &c) { return c.d->generator; }
    static InputSourceStore &inputSources(const svgConverter &c) { return c.d->inputSources; }
    static ToolSummary &toolSummary(const svgConverter &c) { return *c.d->toolSummary; }
    // The machine type the controller last heard of, less one; -1 before any.
    static std::int32_t knownMachineType(const svgConverter &c) { return c.d->knownMachineType; }
    // The stored copy of the open document's original file.
    static const QString &storedOriginalPath(const svgConverter &c) { return c.d->storedOriginalPath; }
};

}  // namespace rv::document
