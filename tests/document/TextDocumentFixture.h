#pragma once

// A controller wired to settings and a tool library, over the real text
// engine with its built-in fonts, and a folder for the documents it opens.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "document/SessionCache.h"
#include "document/svgConverter.h"
#include "renderer/BezierGrouping.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"
#include "text/EnginePaths.h"
#include "text/TextEngineExecutor.h"
#include "tools/RvToolLibrary.h"

class TextDocumentFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        textbridge::resetForTests(std::nullopt);
        converter.setSettings(&settings);
        converter.setToolLibrary(&library);
    }
    void TearDown() override
    {
        textbridge::resetForTests(std::nullopt);
        TextEngineExecutor::instance().reset();
        SessionCache::shutdown();
    }

    // A CSV with the columns name and n and the given number of rows.
    static QByteArray csvRows(int rows)
    {
        QByteArray csv = "name,n\n";
        for (int row = 1; row <= rows; ++row)
            csv += "Person" + QByteArray::number(row) + "," + QByteArray::number(row) + "\n";
        return csv;
    }
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        rv::test::writeFileBytes(path, bytes);
        return path;
    }

    QTemporaryDir folder;
    BezierGrouping live;
    JSettings settings;
    RvToolLibrary library;
    svgConverter converter {&live};
};
