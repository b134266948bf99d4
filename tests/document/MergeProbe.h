#pragma once

// Reaches the controller's merge facts, mode and pages, so the counts can be
// checked against facts a preflight would have stored.
#include <QString>

#include <memory>

#include "document/MergeRows.h"
#include "document/svgConverter.h"

struct MergeProbe
{
    struct Facts
    {
        bool hasFields = true;
        int csvRows = 0;
        int offset = 0;
        bool csvValid = true;
        QStringList missing;
    };
    static void setFacts(svgConverter &converter, const Facts &facts)
    {
        auto &preflight = converter.m_merge->m_facts;
        preflight.hasRun = true;
        preflight.fieldNames = facts.hasFields ? QStringList {QStringLiteral("name")} : QStringList {};
        preflight.csvRowCount = facts.csvRows;
        preflight.maxFutureOffset = facts.offset;
        preflight.csvValid = facts.csvValid;
        preflight.missingFields = facts.missing;
    }
    static MergePreflightFacts &preflight(svgConverter &converter) { return converter.m_merge->m_facts; }
    static void setMode(svgConverter &converter, svgConverter::DocumentMode mode)
    {
        converter.m_documentMode = mode;
    }
    static void setDocumentText(svgConverter &converter, int kind) { converter.m_documentText = kind; }
    static PageSnapshot &addPage(svgConverter &converter, int row, int state)
    {
        auto page = std::make_unique<PageSnapshot>();
        page->mergeRowNumber = row;
        page->state = state;
        converter.m_pages.push_back(std::move(page));
        return *converter.m_pages.back();
    }
    static void setActive(svgConverter &converter, int index) { converter.m_activeFileIndex = index; }
    static void setHasContent(svgConverter &converter, bool hasContent)
    {
        converter.m_hasContent = hasContent;
    }
    static void setOutputFile(svgConverter &converter, const QString &path) { converter.m_outputFile = path; }
};
