#pragma once

// A controller wired to settings and a tool library, over the real text
// engine with its built-in fonts, and a folder for the documents it opens.
#include "OpenTestSupport.h"
#include "text/EnginePaths.h"
#include "text/TextEngineExecutor.h"

class TextDocumentFixture : public OpenDocumentFixture
{
protected:
    void SetUp() override
    {
        rv::text::resetForTests(std::nullopt);
        OpenDocumentFixture::SetUp();
    }
    void TearDown() override
    {
        rv::text::resetForTests(std::nullopt);
        rv::text::TextEngineExecutor::instance().reset();
        OpenDocumentFixture::TearDown();
    }

    // A CSV with the columns name and n and the given number of rows.
    static QByteArray csvRows(int rows)
    {
        QByteArray csv = "name,n\n";
        for (int row = 1; row <= rows; ++row)
            csv += "Person" + QByteArray::number(row) + "," + QByteArray::number(row) + "\n";
        return csv;
    }
};
