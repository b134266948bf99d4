#pragma once

// Reaches the flow members of the controller: tables and page lists made by
// hand show the matrix arithmetic without laying out text.
#include <memory>
#include <vector>

#include "document/FlowMatrix.h"
#include "document/FlowTexts.h"
#include "document/TextDocumentRender.h"
#include "document/svgConverter.h"

struct FlowProbe
{
    // A table of documents with the given page counts over empty pages,
    // contiguous from cell 0, in the given flow mode.
    static void setTable(svgConverter &c, const std::vector<int> &pageCounts, int mode)
    {
        c.m_matrix->documents().clear();
        c.m_pages.clear();
        c.m_matrix->renderErrorCells().clear();
        c.m_matrix->setRenderingCell(-1);
        int cell = 0;
        for (std::size_t i = 0; i < pageCounts.size(); ++i) {
            FlowDocumentEntry entry;
            entry.row = int(i) + 1;
            entry.firstCell = cell;
            entry.pageCount = pageCounts[i];
            entry.rerollToken = c.m_textRender->rerollToken();
            c.m_matrix->documents().push_back(entry);
            for (int p = 0; p < pageCounts[i]; ++p)
                c.m_pages.push_back(std::make_unique<PageSnapshot>());
            cell += pageCounts[i];
        }
        c.m_documentMode = mode;
    }
    static FlowDocumentEntry &entry(svgConverter &c, int doc)
    {
        return c.m_matrix->documents()[std::size_t(doc)];
    }
    static PageSnapshot &page(svgConverter &c, int cell) { return *c.m_pages[std::size_t(cell)]; }
    static void setActive(svgConverter &c, int cell) { c.m_activeFileIndex = cell; }
    static void setRenderingCell(svgConverter &c, int cell) { c.m_matrix->setRenderingCell(cell); }
    static void addErrorCell(svgConverter &c, int cell) { c.m_matrix->renderErrorCells().insert(cell); }
    static void setActivating(svgConverter &c, bool on) { c.m_activationInProgress = on; }
    static void setInputFile(svgConverter &c, const QString &path) { c.m_inputFile = path; }
    static void setFlowDigestPath(svgConverter &c, const QString &path) { c.m_texts->setDigestPath(path); }
    static void invalidateEstimate(svgConverter &c) { c.m_matrix->invalidateTotalPageEstimate(); }
};
