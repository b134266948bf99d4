/*
 * Gives tests of the text bridge a known start, because the bridge and its executor keep state
 * that outlives a single test. The reset runs before and after each test, and a test may call it
 * again with its own resource folder once the files are written.
 */
#pragma once

// Every bridge test starts from a fresh bridge and executor. Tests that need
// their own resource folder build one in a scratch folder.

#include "text/EnginePaths.h"
#include "text/TextEngineExecutor.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>

class BridgeTest : public ::testing::Test
{
protected:
    void SetUp() override { resetBridge(std::nullopt); }
    void TearDown() override { resetBridge(std::nullopt); }

    // With nullopt the built-in resources are used, while a path replaces them. A null QString is
    // still a value, and tests pass it to leave the engine without any font folder.
    static void resetBridge(const std::optional<QString> &resourcesDir)
    {
        rv::text::resetForTests(resourcesDir);
        rv::text::TextEngineExecutor::instance().reset();
    }

    QString scratch(const QString &relative) const { return scratch_.path() + "/" + relative; }

    void writeFile(const QString &relative, const QByteArray &bytes) const
    {
        const QString path = scratch(relative);
        // QFile creates the file but not its parent folders, so nested paths such as
        // "res/svg_fonts/a.svg" need this first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // The assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }

    // A one-letter single-stroke font whose family is `family`.
    void writeFont(const QString &relative, const std::string &family) const
    {
        writeFile(relative,
            QByteArray::fromStdString(
                "<svg xmlns=\"http://www.w3.org/2000/svg\"><defs><font horiz-adv-x=\"500\">"
                "<font-face font-family=\""
                + family
                + "\" units-per-em=\"1000\" ascent=\"800\" descent=\"-200\"/>"
                  "<missing-glyph d=\"M 0 0 L 500 0\"/><glyph unicode=\"A\" d=\"M 0 0 L 400 700\"/>"
                  "</font></defs></svg>"));
    }

    // GoogleTest builds a new fixture object for each test, so each gets its own folder. It is
    // removed after TearDown has reset the bridge.
    QTemporaryDir scratch_;
};
