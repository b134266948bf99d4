// The editor support over the real document controller: the window title's
// document label and the font list the controller reports.

#include "templateeditor/TemplateEditorSupport.h"

#include "document/SessionCache.h"
#include "document/svgConverter.h"
#include "renderer/BezierGrouping.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"
#include "text/EnginePaths.h"
#include "text/FontNames.h"
#include "text/TextEngineExecutor.h"
#include "tools/RvToolLibrary.h"

#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using rv::templateeditor::TemplateEditorSupport;

using rv::document::SessionCache;
using rv::document::svgConverter;

namespace {

// The root size in millimetres equals the viewBox, so one user unit is one millimetre. Every file
// written in a test gets these same bytes, so only the names can tell them apart.
const QByteArray kPage
    = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"60mm\" "
      "viewBox=\"0 0 100 60\"><path d=\"M5 55 L95 55\" stroke=\"#ff0000\" fill=\"none\"/></svg>";

class SupportDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rv::text::resetForTests(std::nullopt);
        ASSERT_TRUE(folder.isValid());
        converter.setSettings(&settings);
        converter.setToolLibrary(&library);
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the executor and the
        // session cache are shut down while the converter still exists.
        rv::text::TextEngineExecutor::instance().reset();
        rv::text::resetForTests(std::nullopt);
        SessionCache::shutdown();
    }
    QString write(const QString &name)
    {
        const QString path = folder.filePath(name);
        rv::test::writeFileBytes(path, kPage);
        return path;
    }

    QTemporaryDir folder;
    rv::renderer::BezierGrouping live;
    rv::settings::JSettings settings;
    rv::tools::RvToolLibrary library;
    // Declared last so that it is destroyed first: it is built on the address of live, and SetUp
    // hands it the addresses of settings and library.
    svgConverter converter {&live};
};

TEST_F(SupportDocumentTest, TheDocumentLabelCountsTheFilesOfABatch)
{
    TemplateEditorSupport support(&converter, nullptr);
    ASSERT_TRUE(converter.loadDocument(write("card.svg")));
    EXPECT_EQ(support.documentLabel(0), "card.svg");

    converter.loadDocuments(QStringList {write("one.svg"), write("two.svg"), write("three.svg")});
    ASSERT_EQ(converter.documentMode(), svgConverter::FileBatch);
    // Makes sure the expected label below is built from a real file name and not from an empty
    // string.
    ASSERT_TRUE(converter.inputFileName().endsWith(".svg"));
    // The argument counts from zero and the label from one, so 1 reads as "2 of 3". The name after
    // the colon is the converter's current input.
    EXPECT_EQ(support.documentLabel(1), "Editing 2 of 3: " + converter.inputFileName());
}

TEST_F(SupportDocumentTest, FontsFollowTheControllersList)
{
    TemplateEditorSupport support(&converter, nullptr);
    QSignalSpy fonts(&support, &TemplateEditorSupport::fontsChanged);
    // The signal is raised by hand, with no font change behind it; the support must pass it on
    // exactly once.
    emit converter.fontListUpdated();
    EXPECT_EQ(fonts.size(), 1);

    // Every name once, the table's rows first.
    const QVariantList entries = support.fontEntries();
    const std::vector<rv::text::FontTableEntry> &table = rv::text::fontDisplayNameTable();
    // The list may be longer than the table, because names from the controller can follow the
    // table's rows.
    ASSERT_GE(entries.size(), int(table.size()));
    QSet<QString> seen;
    for (int i = 0; i < entries.size(); ++i) {
        const QString internal = entries[i].toMap().value("internalName").toString();
        EXPECT_FALSE(seen.contains(internal)) << internal.toStdString();
        seen.insert(internal);
        // Only the leading rows have a fixed order; rows past the table are checked for uniqueness
        // alone.
        if (i < int(table.size()))
            EXPECT_EQ(internal.toStdString(), table[i].engineName);
    }
}

}  // namespace
