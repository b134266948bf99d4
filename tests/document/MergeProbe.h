/*
 * Static functions that write a converter's internal state directly, so a test can set up a merge
 * without loading a document or reading a CSV. The tests set facts, mode or pages first and then
 * ask the converter's public interface for the result.
 */
#pragma once

// Reaches the controller's merge facts, mode and pages, so the counts can be
// checked against facts a preflight would have stored.
#include <QString>

#include <memory>

#include "document/MergeRows.h"
#include "document/svgConverterPrivate.h"

struct MergeProbe
{
    // The member order matters, as tests fill this from brace lists: {true, 7, 2} means fields,
    // seven rows and offset 2, which makes three rows per document.
    struct Facts
    {
        bool hasFields = true;
        int csvRows = 0;
        int offset = 0;
        bool csvValid = true;
        QStringList missing;
    };
    // Marks the preflight as run. The signature flag, CSV hash and CSV error are left untouched,
    // so values set through preflight() survive another call.
    static void setFacts(rv::document::svgConverter &converter, const Facts &facts)
    {
        auto &preflight = converter.d->merge->m_facts;
        preflight.hasRun = true;
        preflight.fieldNames = facts.hasFields ? QStringList {QStringLiteral("name")} : QStringList {};
        preflight.csvRowCount = facts.csvRows;
        preflight.maxFutureOffset = facts.offset;
        preflight.csvValid = facts.csvValid;
        preflight.missingFields = facts.missing;
    }
    static rv::document::MergePreflightFacts &preflight(rv::document::svgConverter &converter)
    {
        return converter.d->merge->m_facts;
    }
    static void setMode(rv::document::svgConverter &converter, rv::document::svgConverter::DocumentMode mode)
    {
        // The cast goes by number, so both enumerations must number their modes alike.
        converter.d->pages.setMode(rv::document::DocumentKinds::DocumentMode(mode));
    }
    static void setDocumentText(rv::document::svgConverter &converter, int kind)
    {
        converter.d->context.setTextKind(kind);
    }
    static rv::document::PageSnapshot &addPage(rv::document::svgConverter &converter, int row, int state)
    {
        auto page = std::make_unique<rv::document::PageSnapshot>();
        page->mergeRowNumber = row;
        page->state = state;
        converter.d->pages.push_back(std::move(page));
        // The local pointer is empty after the move, so the page is read back from the list.
        return *converter.d->pages.back();
    }
    static void setActive(rv::document::svgConverter &converter, int index)
    {
        converter.d->pages.setActiveIndex(index);
    }
    static void setHasContent(rv::document::svgConverter &converter, bool hasContent)
    {
        converter.d->live.setHasContent(hasContent);
    }
    static void setOutputFile(rv::document::svgConverter &converter, const QString &path)
    {
        converter.d->outputFile = path;
    }
};
