/*
 * Builds the object graph the tests need as members of one gtest fixture and gives them a probe
 * into the controller's private parts. SetUp() picks the machine, loads its toolsets into the
 * library, selects the first one and only then hands the library to the controller. A test then
 * writes a drawing into the temporary folder, opens it through the controller and assigns tools by
 * colour key. The probe changes or reads state directly, without the controller's own methods.
 */
#pragma once

// A document controller wired as the application wires it, with the real tool
// library holding a machine's built-in toolsets, for the generation and
// tool-assignment tests.
#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include "document/CollectionModelManager.h"
#include "document/GenerationGuard.h"
#include "document/GenerationResults.h"
#include "document/MergeRows.h"
#include "document/SessionCache.h"
#include "document/TextDocumentRender.h"
#include "document/svgConverterPrivate.h"
#include "renderer/BezierGrouping.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"
#include "settings/PlotterVersion.h"
#include "settings/VersionManager.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/RvToolLibrary.h"
#include "tools/RvToolModel.h"

// Reaches the controller's latched state the merge and font checks set.
struct SvgConverterGenerationProbe
{
    // Returned by reference, so a test can write the latched fields as well as read them. A direct
    // write calls none of the guard's store or clear methods.
    static rv::document::GenerationGuard::State &guard(rv::document::svgConverter &c)
    {
        return c.d->guard->m_state;
    }
    static rv::document::MergePreflightFacts &preflight(rv::document::svgConverter &c)
    {
        return c.d->merge->m_facts;
    }
    static void setGroup(rv::document::svgConverter &c, int group)
    {
        c.d->group = static_cast<rv::document::svgConverter::GROUPING>(group);
    }
    static void setMode(rv::document::svgConverter &c, int mode)
    {
        c.d->pages.setMode(rv::document::DocumentKinds::DocumentMode(mode));
    }
    static void setDocumentText(rv::document::svgConverter &c, int kind) { c.d->context.setTextKind(kind); }
    // A borrowed pointer: ownership stays with the controller, so use it only while that image
    // lives.
    static rvsvgcore::NSVGimage *image(rv::document::svgConverter &c) { return c.d->live.image().get(); }
    static void setActive(rv::document::svgConverter &c, int index) { c.d->pages.setActiveIndex(index); }
    static QSet<int> &warnings(rv::document::svgConverter &c) { return c.d->documentWarnings; }
    static void setInputFile(rv::document::svgConverter &c, const QString &path)
    {
        c.d->context.setInputFile(path);
    }
    // The last generation's results as the setup sheet of one job shows them.
    static void setLastResults(
        rv::document::svgConverter &c, int pens, double drawMm, double penUpMm, const QString &start)
    {
        c.d->results->setSheetFigures({pens, drawMm, penUpMm});
        c.d->results->setStartTime(start);
    }
    static std::string &engineOutput(rv::document::svgConverter &c)
    {
        return c.d->textRender->m_lastEngineOutput;
    }
    // The new page is owned by the controller's page list and does not become the active one; call
    // setActive() for that.
    static rv::document::PageSnapshot &addPage(rv::document::svgConverter &c)
    {
        c.d->pages.push_back(std::make_unique<rv::document::PageSnapshot>());
        return *c.d->pages.back();
    }
};

class GenerationFixture : public testing::Test
{
protected:
    static constexpr int kMachine = 1;

    void SetUp() override
    {
        // A fatal failure in SetUp() makes gtest skip the test body, so no test runs on a
        // half-wired controller.
        ASSERT_TRUE(folder.isValid());
        rv::settings::savePlotterVersion(kMachine);
        versionManager.setSelectedMachine(rv::settings::Machine::MachineID(kMachine));
        library.setVersionManager(&versionManager);
        library.setSettings(&settings);
        ASSERT_TRUE(library.loadMachineDefaults(kMachine));
        rv::tools::RvToolGroupingModel *toolsets = library.defaultGroupingModel();
        ASSERT_GT(toolsets->numGroupings(), 0);
        // toolset() dereferences the selected grouping, so one has to be selected before its first
        // use on the next line.
        library.setSelectedGroupingID(toolsets->getGroupingAt(0)->uuid().toString());
        ASSERT_GE(toolset().size(), 3) << "the built-in toolset offers at least three tools";
        converter.setSettings(&settings);
        converter.setToolLibrary(&library);
        converter.setVersionManager(&versionManager);
    }
    // Runs before the fixture's members are destroyed, and also after a failed SetUp().
    void TearDown() override { rv::document::SessionCache::shutdown(); }

    QList<rv::tools::RvTool *> toolset() { return library.getSelectedGrouping()->toolModel()->getTools(); }
    rv::tools::RvToolAssignmentManager &manager() { return *library.toolAssignmentManager(); }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        rv::test::writeFileBytes(path, bytes);
        return path;
    }
    // False when the controller refuses the drawing. The same name used twice overwrites the
    // earlier file.
    bool open(const QString &name, const QByteArray &svg)
    {
        return converter.loadDocument(QUrl::fromLocalFile(write(name, svg)).toString());
    }
    // Opens drawing.svg: a red stroke 10 mm long on the first tool, then a blue
    // one of 400 + 200 + 400 + 34 + 200 = 1234 mm on the second.
    void openTwoColoursAssigned()
    {
        // The viewBox has the same numbers as the size in millimetres, so one path unit is one
        // millimetre. A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(open("drawing.svg",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"430mm\" height=\"400mm\" viewBox=\"0 0 430 "
            "400\">"
            "<path d=\"M10 300 H20\" stroke=\"#ff0000\" fill=\"none\"/>"
            "<path d=\"M10 10 H410 V210 H10 V244 H210\" stroke=\"#0000ff\" fill=\"none\"/></svg>"));
        // Keys are upper-case hex without the '#', in drawing order. The assignments below must
        // use this same spelling.
        ASSERT_EQ(converter.camodel()->keys(), (QStringList {"FF0000", "0000FF"}));
        manager().createToolAssignment("FF0000", toolset()[0]);
        manager().createToolAssignment("0000FF", toolset()[1]);
    }

    QTemporaryDir folder;
    rv::settings::JSettings settings;
    rv::settings::VersionManager versionManager;
    rv::tools::RvToolLibrary library;
    rv::renderer::BezierGrouping live;
    // Declared last and so destroyed first: it holds pointers to the settings, version manager,
    // library and live grouping above.
    rv::document::svgConverter converter {&live};
};

using GenProbe = SvgConverterGenerationProbe;
