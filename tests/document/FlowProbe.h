/*
 * Static helpers that write straight into a controller's private matrix, page list, context and
 * text store, so that a test can choose the state the code under test starts from. setTable
 * empties and refills both the document table and the page list, so references taken earlier from
 * entry or page end with it. The setters then adjust single parts of that state, such as the
 * active cell, the cell being rendered or the cells marked as failed.
 */
#pragma once

// Reaches the flow members of the controller: tables and page lists made by
// hand show the matrix arithmetic without laying out text.
#include <memory>
#include <vector>

#include "document/FlowMatrix.h"
#include "document/FlowTexts.h"
#include "document/svgConverterPrivate.h"

struct FlowProbe
{
    // A table of documents with the given page counts over empty pages,
    // contiguous from cell 0, in the given flow mode.
    static void setTable(rv::document::svgConverter &c, const std::vector<int> &pageCounts, int mode)
    {
        // The old table, pages, error cells and rendering cell go first, since cell numbers left
        // from a former table would point at the wrong pages in the new one.
        c.d->matrix->documents().clear();
        c.d->pages.clear();
        c.d->matrix->renderErrorCells().clear();
        c.d->matrix->setRenderingCell(-1);
        int cell = 0;
        for (std::size_t i = 0; i < pageCounts.size(); ++i) {
            rv::document::FlowDocumentEntry entry;
            // Rows count from 1 and cells from 0. Page counts {2, 0, 3} give rows 1, 2, 3 with
            // first cells 0, 2, 2 and five pages in all.
            entry.row = int(i) + 1;
            entry.firstCell = cell;
            entry.pageCount = pageCounts[i];
            entry.rerollToken = c.d->context.rerollToken();
            c.d->matrix->documents().push_back(entry);
            for (int p = 0; p < pageCounts[i]; ++p)
                c.d->pages.push_back(std::make_unique<rv::document::PageSnapshot>());
            cell += pageCounts[i];
        }
        // The int is cast without a check, so it must be a value of the enumeration.
        c.d->pages.setMode(rv::document::DocumentKinds::DocumentMode(mode));
    }
    static rv::document::FlowDocumentEntry &entry(rv::document::svgConverter &c, int doc)
    {
        // A negative number turns into a huge index in the cast, so doc must lie within the table.
        return c.d->matrix->documents()[std::size_t(doc)];
    }
    static rv::document::PageSnapshot &page(rv::document::svgConverter &c, int cell)
    {
        return *c.d->pages[std::size_t(cell)];
    }
    static void setActive(rv::document::svgConverter &c, int cell) { c.d->pages.setActiveIndex(cell); }
    static void setRenderingCell(rv::document::svgConverter &c, int cell)
    {
        c.d->matrix->setRenderingCell(cell);
    }
    static void addErrorCell(rv::document::svgConverter &c, int cell)
    {
        c.d->matrix->renderErrorCells().insert(cell);
    }
    static void setActivating(rv::document::svgConverter &c, bool on)
    {
        c.d->pages.setActivationInProgress(on);
    }
    static bool completingAllPages(const rv::document::svgConverter &c)
    {
        return c.d->pages.completingAllPages();
    }
    static void setInputFile(rv::document::svgConverter &c, const QString &path)
    {
        c.d->context.setInputFile(path);
    }
    static void setFlowDigestPath(rv::document::svgConverter &c, const QString &path)
    {
        c.d->texts->setDigestPath(path);
    }
    static void invalidateEstimate(rv::document::svgConverter &c)
    {
        c.d->matrix->invalidateTotalPageEstimate();
    }
};
