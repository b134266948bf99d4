// The editor's entry over the real document controller, tool library and
// text-engine executor: opening and refusing sessions, the edit host's
// answers, and the document-side changes an open session hears of.
#include "templateeditor/TemplateEditController.h"
#include "document/ControllerConcerns.h"

#include "document/InputSourceStore.h"
#include "document/SessionCache.h"
#include "document/TemplateEditorHost.h"
#include "document/svgConverter.h"
#include "renderer/BezierGrouping.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"
#include "templateeditor/TemplateEditHost.h"
#include "templateeditor/TemplateEditSession.h"
#include "text/EnginePaths.h"
#include "text/TextEngineExecutor.h"
#include "tools/RvColor.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolLibrary.h"
#include "tools/RvToolModel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using rv::templateeditor::TemplateEditController;
using rv::templateeditor::TemplateEditHost;
using rv::templateeditor::TemplateEditSession;

using rv::document::ControllerConcerns;
using rv::document::SessionCache;
using rv::document::svgConverter;
using rv::document::TemplateOpenInfo;

namespace {

// Two texts the editor lifts into boxes and one shape it leaves in the background.
const QByteArray kCard = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"60mm\" "
                         "viewBox=\"0 0 100 60\">"
                         "<path d=\"M5 55 L95 55\" stroke=\"#ff0000\" fill=\"none\"/>"
                         "<text id=\"to\" x=\"5\" y=\"10\" font-size=\"4\">Dear friend</text>"
                         "<text id=\"from\" x=\"5\" y=\"30\" font-size=\"4\">Yours</text></svg>";

// These texts are compared whole, so a change of wording in the controller has to be made here as
// well.
constexpr const char *kNotBuilt = "The Template Editor is not available in this build.";
constexpr const char *kAlreadyOpen = "The Template Editor is already open.";
constexpr const char *kFlowed
    = "The Template Editor works on single-page templates, so it isn't available for flowed documents.";
// When the reader gives a reason, the full stop gives way to a colon and that reason, so this text
// is not the beginning of the longer one.
constexpr const char *kNotOpened = "This document's template couldn't be opened.";

// Channel values as a tool's colour takes them, sRGB unless a fourth value names another space.
// {255, 128, 0} is the pen that comes out as #ff8000.
struct Channels
{
    float a, b, c;
    rv::tools::RvColor::ColorSpace space = rv::tools::RvColor::SRGB;
};

// Turns the event loop for a while, so that timers of that length can fire.
void turnFor(int ms)
{
    // Runs for the full time whatever happens, which suits checks that nothing more arrives.
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Deferred deletions too, which a plain turn at this level leaves alone.
bool turnUntil(const std::function<bool()> &done, int ms = 2000)
{
    // Returns as soon as the condition holds, and asks it once more at the end so that the last
    // turn counts. The condition is called repeatedly and must not change anything.
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}

// Wires a real converter, settings and tool library to the controller under test. Nothing is
// loaded at the start: each test picks its own document, and the Pens toolset is selected.
class TemplateEditControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rv::text::resetForTests(std::nullopt);
        ASSERT_TRUE(folder.isValid());
        converter.setSettings(&settings);
        converter.setToolLibrary(&library);
        pens = addToolset("Pens", {{255, 128, 0}, {0, 0, 255}, {10, 20, 30}});
        brushes = addToolset("Brushes", {{1, 2, 3}});
        select(pens);
        // Built after the converter has its settings and library, because the controller's host
        // reads settings such as the CSV path at construction.
        controller = std::make_unique<TemplateEditController>(&converter);
        controller->setToolLibrary(&library);
    }
    void TearDown() override
    {
        // The controller goes first, while the converter and library it listens to still exist.
        // The shared executor, engine paths and session cache are put back after it, so that no
        // open session still uses them.
        controller.reset();
        rv::text::TextEngineExecutor::instance().reset();
        rv::text::resetForTests(std::nullopt);
        SessionCache::shutdown();
    }

    rv::tools::RvToolGrouping *addToolset(const QString &name, const QList<Channels> &colors)
    {
        // EXPECT and not ASSERT, because the ASSERT macros can only stand in functions that return
        // nothing.
        EXPECT_TRUE(library.createNewGrouping(name));
        rv::tools::RvToolGrouping *toolset = library.getGroupingByName(name);
        for (const Channels &channels : colors) {
            auto *tool = new rv::tools::RvTool;
            EXPECT_TRUE(toolset->addToolInstance(tool));
            paint(tool, channels);
        }
        return toolset;
    }
    // The four setters run one after another, so a single call raises several change signals. The
    // toolset test relies on this to show that they are gathered into one delivery.
    static void paint(rv::tools::RvTool *tool, const Channels &channels)
    {
        rv::tools::RvColor *color = tool->color();
        color->setSpace(channels.space);
        color->setA(channels.a);
        color->setB(channels.b);
        color->setC(channels.c);
    }
    void select(rv::tools::RvToolGrouping *toolset)
    {
        // The library selects by id text; an empty text selects no toolset.
        library.setSelectedGroupingID(toolset->uuid().toString());
    }
    static rv::tools::RvTool *toolOf(rv::tools::RvToolGrouping *toolset, int index)
    {
        // The index must lie within the toolset and counts tools in the order they were added.
        return toolset->toolModel()->getTools()[index];
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        rv::test::writeFileBytes(path, bytes);
        return path;
    }
    // Loads the card as the only document and opens it at index 0. The session belongs to the
    // controller, so callers must not delete it. On failure the result is null and the
    // controller's reason is in the test output, so callers assert on it before use.
    TemplateEditSession *openCard()
    {
        EXPECT_TRUE(converter.loadDocument(write("card.svg", kCard)));
        TemplateEditSession *session = controller->begin(0);
        EXPECT_TRUE(session) << controller->lastError().toStdString();
        return session;
    }

    QTemporaryDir folder;
    rv::renderer::BezierGrouping live;
    rv::settings::JSettings settings;
    rv::tools::RvToolLibrary library;
    // Holds a pointer to live, so live has to be declared before it. Members die in reverse order,
    // which leaves live standing until the converter is gone.
    svgConverter converter {&live};
    rv::tools::RvToolGrouping *pens = nullptr;
    rv::tools::RvToolGrouping *brushes = nullptr;
    std::unique_ptr<TemplateEditController> controller;
};

TEST_F(TemplateEditControllerTest, SwitchedOffRefusesEverythingAndBuildsNoSession)
{
    // Availability is kept in two places, the controller and the converter's own editor host, and
    // both are switched off here: the first refuses sessions, the second the blank page.
    controller->setEditorAvailable(false);
    converter.templateEditorHost().setAvailable(false);
    EXPECT_FALSE(converter.loadBlankTemplate()) << "nothing is loaded, yet the blank page is refused";
    EXPECT_TRUE(converter.loadedFileString().isEmpty());

    // Ordinary loading doesn't depend on the editor, so the refusals below concern a document that
    // is really there.
    ASSERT_TRUE(converter.loadDocument(write("card.svg", kCard)));
    QSignalSpy errors(controller.get(), &TemplateEditController::lastErrorChanged);
    QSignalSpy sessions(controller.get(), &TemplateEditController::sessionChanged);
    EXPECT_EQ(controller->begin(0), nullptr);
    EXPECT_EQ(controller->lastError(), kNotBuilt);
    EXPECT_EQ(controller->begin(0), nullptr);
    EXPECT_EQ(errors.size(), 1) << "the same text again is no change";
    EXPECT_FALSE(controller->canBegin(0));
    EXPECT_EQ(controller->unavailableReason(0), kNotBuilt);
    EXPECT_EQ(controller->quickUnavailableReason(), kNotBuilt);
    EXPECT_FALSE(controller->sessionOpen());
    EXPECT_EQ(sessions.size(), 0);
    // Asks for child objects as well, since a session could have been built and then withheld from
    // the caller.
    EXPECT_TRUE(controller->findChildren<TemplateEditSession *>().isEmpty());
}

TEST_F(TemplateEditControllerTest, OpensOneSessionAtATimeWithTheLiftedTextBoxes)
{
    EXPECT_TRUE(controller->quickUnavailableReason().isEmpty());
    ASSERT_TRUE(converter.loadDocument(write("card.svg", kCard)));
    EXPECT_TRUE(controller->canBegin(0));
    EXPECT_TRUE(controller->unavailableReason(0).isEmpty());

    QSignalSpy sessions(controller.get(), &TemplateEditController::sessionChanged);
    // A QPointer turns null when the session is destroyed, which lets the test see the deletion
    // after close.
    QPointer<TemplateEditSession> session = controller->begin(0);
    ASSERT_TRUE(session) << controller->lastError().toStdString();
    EXPECT_EQ(sessions.size(), 1);
    EXPECT_EQ(controller->session(), session);
    EXPECT_TRUE(controller->sessionOpen());
    EXPECT_EQ(session->parent(), controller.get()) << "kept from QML's collector";
    EXPECT_EQ(session->model().boxes.size(), 2u);
    EXPECT_EQ(session->docId(), converter.currentDocId());
    EXPECT_TRUE(controller->lastError().isEmpty());

    // A second open is refused and leaves the first as it was.
    const QStringList items = session->itemIds();
    // Selecting an item gives the first session some state that a refused second open could
    // disturb.
    session->select(items.front());
    EXPECT_EQ(controller->quickUnavailableReason(), kAlreadyOpen);
    EXPECT_FALSE(controller->canBegin(0));
    EXPECT_EQ(controller->begin(0), nullptr);
    EXPECT_EQ(controller->lastError(), kAlreadyOpen);
    EXPECT_EQ(controller->session(), session);
    EXPECT_EQ(session->itemIds(), items);
    EXPECT_EQ(session->selectedIds(), QStringList {items.front()});
    EXPECT_TRUE(session->isOpen());

    // Closing ends it at once for the controller; the deletion follows.
    session->close();
    EXPECT_EQ(sessions.size(), 2);
    EXPECT_EQ(controller->session(), nullptr);
    EXPECT_FALSE(controller->sessionOpen());
    ASSERT_TRUE(turnUntil([&] { return session.isNull(); }));
    // Three signals for one session: 1 when it opens, 2 when it closes and 3 when the closed
    // object is deleted. Code that listens must therefore cope with a signal that finds the
    // session already null.
    EXPECT_EQ(sessions.size(), 3);
    EXPECT_TRUE(controller->begin(0));
}

TEST_F(TemplateEditControllerTest, FlowedDocumentsAreRefusedBeforeTheDocumentIsRead)
{
    settings.setPaperX(100.0f);
    settings.setPaperY(70.0f);
    settings.setTextOverflow(4);
    ASSERT_TRUE(converter.loadDocument(write("letter.txt", "Dear friend, a few words flow here.\n")));
    // Asserted first, because the refusals below mean nothing unless the text file really loaded
    // as a flowed document.
    ASSERT_EQ(converter.documentMode(), svgConverter::FlowDocument);

    EXPECT_EQ(controller->quickUnavailableReason(), kFlowed);
    EXPECT_EQ(controller->unavailableReason(0), kFlowed);
    EXPECT_EQ(controller->begin(0), nullptr);
    EXPECT_EQ(controller->lastError(), kFlowed);
    EXPECT_TRUE(controller->host()->isFlowDocument());
}

TEST_F(TemplateEditControllerTest, ATemplateThatCannotBeMadeIsExplained)
{
    ASSERT_TRUE(converter.loadDocument(write("card.svg", kCard)));
    // unavailableReason works out the full answer but leaves lastError alone; begin is the call
    // that stores it.
    EXPECT_EQ(controller->unavailableReason(7), kNotOpened) << "no document at that index";
    EXPECT_TRUE(controller->lastError().isEmpty()) << "asking keeps nothing";
    EXPECT_EQ(controller->begin(7), nullptr);
    EXPECT_EQ(controller->lastError(), kNotOpened);

    // The file and its stored copy are gone: the reader says why.
    ControllerConcerns::inputSources(converter).removeDocument(converter.currentDocId());
    ASSERT_TRUE(QFile::remove(folder.filePath("card.svg")));
    TemplateOpenInfo info;
    // Asks the converter directly for the reader's reason, so the expected message is built from
    // the same text the controller should pass on and not from a fixed wording.
    ASSERT_FALSE(converter.templateEditorHost().templateFor(0, &info));
    ASSERT_FALSE(info.importError.isEmpty());
    const QString expected
        = QStringLiteral("This document's template couldn't be opened: ") + info.importError;
    EXPECT_EQ(controller->unavailableReason(0), expected);
    EXPECT_EQ(controller->begin(0), nullptr);
    EXPECT_EQ(controller->lastError(), expected);
    EXPECT_FALSE(controller->sessionOpen());
}

TEST_F(TemplateEditControllerTest, ABlankTemplateOpensWhenNothingIsLoaded)
{
    settings.setPaperX(210.0f);
    settings.setPaperY(297.0f);
    ASSERT_TRUE(converter.loadBlankTemplate());
    // The index comes from the converter, which decides where the blank page is placed.
    TemplateEditSession *session = controller->begin(converter.activeFileIndex());
    ASSERT_TRUE(session) << controller->lastError().toStdString();
    // The page takes its size from the paper settings, and a blank template has nothing to lift
    // into boxes.
    EXPECT_NEAR(session->pageWidthMm(), 210.0, 1e-9);
    EXPECT_NEAR(session->pageHeightMm(), 297.0, 1e-9);
    EXPECT_TRUE(session->itemIds().isEmpty());
}

TEST_F(TemplateEditControllerTest, HostAnswersFromTheConverterAndTheTools)
{
    const TemplateEditHost &host = *controller->host();

    // The setting may hold an internal name or a family name. HersheySans1 is translated to its
    // family, a family name stays as it is, and an unknown name is passed on unchanged.
    struct FontCase
    {
        QString setting;
        std::string family;
    };
    const FontCase fonts[] = {
        {"HersheySans1", "Hershey Sans 1-stroke"},
        {"Hershey Sans 1-stroke", "Hershey Sans 1-stroke"},
        {"Quite Unknown Hand", "Quite Unknown Hand"},
    };
    for (const FontCase &c : fonts) {
        SCOPED_TRACE(c.setting.toStdString());
        settings.setTextFontSelection(c.setting);
        EXPECT_EQ(host.defaultSpan().fontFamily, c.family);
    }
    settings.setTextFontSelection(QString());

    // sRGB only, each channel clamped and truncated; tools without a colour skipped.
    paint(toolOf(pens, 1), {50, 20, 30, rv::tools::RvColor::CIELAB});
    paint(toolOf(pens, 2), {300, -5, 12.7f});
    auto *bare = new rv::tools::RvTool;
    ASSERT_TRUE(pens->addToolInstance(bare));
    bare->setColorPointer(nullptr);
    // Four tools give two colours. The first is #ff8000, the CIELAB one is skipped, {300, -5,
    // 12.7} becomes 255, 0 and 12, so #ff000c, and the tool without a colour is skipped. Rounding
    // instead of truncating would end in 0d.
    EXPECT_EQ(host.toolsetPenColors(), (QStringList {"#ff8000", "#ff000c"}));
    library.setSelectedGroupingID(QString());
    EXPECT_TRUE(host.toolsetPenColors().isEmpty());

    const quint64 generation = host.documentGeneration();
    EXPECT_EQ(generation, converter.documentStoreGeneration());
    ASSERT_TRUE(converter.loadDocument(write("card.svg", kCard)));
    // Compared as greater and not as plus one, since one load may raise the generation more than
    // once.
    EXPECT_GT(host.documentGeneration(), generation);
    EXPECT_EQ(host.targetDocId(0), converter.currentDocId());
    EXPECT_FALSE(host.isFlowDocument());
    EXPECT_EQ(host.templateSvgFileName(0), "card-template.svg");

    settings.setPaperX(120.0f);
    settings.setPaperY(80.0f);
    EXPECT_EQ(host.paperSizeMm(), QSizeF(120.0, 80.0));
    svgConverter bareConverter(&live);
    TemplateEditController withoutSettings(&bareConverter);
    // Without settings there is no paper to report, and -1 by -1 says so. A caller must check for
    // it before using the size.
    EXPECT_EQ(withoutSettings.host()->paperSizeMm(), QSizeF(-1.0, -1.0));

    // The column source follows the merge's CSV file.
    const QString csv = write("people.csv", "name,city\nAda,London\n");
    settings.setTextCsvFilePath(csv);
    // The path is right as soon as the setting changes, without a turn of the event loop; reading
    // the columns may still be outstanding.
    EXPECT_EQ(host.csvColumnsState().path, csv);
    TemplateEditController later(&converter);
    EXPECT_EQ(later.host()->csvColumnsState().path, csv) << "read at construction";
}

TEST_F(TemplateEditControllerTest, WithoutAConverterNothingOpens)
{
    TemplateEditController bare(nullptr);
    EXPECT_EQ(bare.host(), nullptr);
    // The quick check doesn't cover a missing converter, so an empty reason here is no promise
    // that begin will succeed.
    EXPECT_TRUE(bare.quickUnavailableReason().isEmpty());
    EXPECT_EQ(bare.begin(0), nullptr);
    EXPECT_EQ(bare.lastError(), kNotOpened);
}

TEST_F(TemplateEditControllerTest, RenderContextChangesArriveOncePerTurnAndWaitForTheEngine)
{
    ASSERT_TRUE(openCard());
    const int before = controller->deliveries().renderContext;
    // Three rounds of three signals and the font bump after them make ten notices, which have to
    // arrive as one delivery.
    for (int i = 0; i < 3; ++i) {
        emit converter.fontListUpdated();
        emit converter.csvPreviewDataChanged();
        emit converter.templateEditContextChanged();
    }
    rv::text::TextEngineExecutor::instance().bumpFontGeneration();
    turnFor(50);
    EXPECT_EQ(controller->deliveries().renderContext, before + 1);

    {
        // The engine counts as suspended until this object leaves scope, so the block marks
        // exactly how long delivery must be held back.
        rv::text::TextEngineExecutor::SuspendScope engineBusy;
        emit converter.fontListUpdated();
        rv::text::TextEngineExecutor::instance().bumpFontGeneration();
        turnFor(100);
        EXPECT_EQ(controller->deliveries().renderContext, before + 1) << "held while the engine is suspended";
    }
    // Waits for the count and not for a fixed time, because the controller looks again at its own
    // pace after the suspension ends.
    ASSERT_TRUE(turnUntil([&] { return controller->deliveries().renderContext == before + 2; }));
    turnFor(100);
    EXPECT_EQ(controller->deliveries().renderContext, before + 2) << "delivered once, not dropped";
}

TEST_F(TemplateEditControllerTest, PaperChangesArriveOncePerTurn)
{
    TemplateEditSession *session = openCard();
    ASSERT_TRUE(session);
    // Lets anything still due from opening arrive first, so that the count below starts from rest.
    turnFor(30);
    const int before = controller->deliveries().paper;
    QSignalSpy page(session, &TemplateEditSession::pageChanged);
    settings.setPaperX(150.0f);
    settings.setPaperY(150.0f);
    // Two settings and this signal all report the same change of paper, yet the session is told
    // once and sends one pageChanged.
    emit converter.templatePaperChanged();
    turnFor(30);
    EXPECT_EQ(controller->deliveries().paper, before + 1);
    EXPECT_EQ(session->paperSizeMm(), QSizeF(150.0, 150.0));
    EXPECT_EQ(page.size(), 1);
}

TEST_F(TemplateEditControllerTest, ToolChangesFollowTheSelectedToolset)
{
    TemplateEditSession *session = openCard();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->toolsetPenColors().size(), 3);
    turnFor(30);
    // Later checks count from here, so deliveries caused by opening the session don't matter.
    const int base = controller->deliveries().toolset;
    const auto toolsetDeliveries = [&] { return controller->deliveries().toolset - base; };

    paint(toolOf(pens, 0), {0, 128, 0});
    EXPECT_EQ(toolsetDeliveries(), 0) << "not before the next turn";
    turnFor(30);
    EXPECT_EQ(toolsetDeliveries(), 1) << "four channel signals and the tool's own, one delivery";
    // The first pen's new {0, 128, 0} reads as #008000, so the delivery carries the colours as
    // they are after all the setters have run.
    EXPECT_TRUE(session->toolsetPenColors().contains("#008000"));

    select(brushes);
    turnFor(30);
    EXPECT_EQ(toolsetDeliveries(), 2);
    EXPECT_EQ(session->toolsetPenColors(), QStringList {"#010203"});

    // Pens still belongs to the library but is no longer selected. Changing it shows that the old
    // connections were dropped and not merely added to.
    paint(toolOf(pens, 1), {9, 9, 9});
    turnFor(30);
    EXPECT_EQ(toolsetDeliveries(), 2) << "the old toolset is no longer followed";
    paint(toolOf(brushes, 0), {4, 5, 6});
    turnFor(30);
    EXPECT_EQ(toolsetDeliveries(), 3);
    EXPECT_EQ(session->toolsetPenColors(), QStringList {"#040506"});

    // Setting the library already in use must be a no-op; otherwise a repeated assignment would
    // cost a needless delivery.
    controller->setToolLibrary(&library);
    EXPECT_EQ(toolsetDeliveries(), 3) << "the library already held";
    rv::tools::RvToolLibrary other;
    controller->setToolLibrary(&other);
    // A new library is delivered inside the call, unlike a colour change, which waits for the next
    // turn. The other library is empty, so the session has no pen colours left.
    EXPECT_EQ(toolsetDeliveries(), 4) << "told at once";
    EXPECT_TRUE(session->toolsetPenColors().isEmpty());
    // Brushes is the toolset last followed, in the library just given up, so a change to it must
    // go unheard.
    paint(toolOf(brushes, 0), {7, 7, 7});
    turnFor(30);
    EXPECT_EQ(toolsetDeliveries(), 4);
    // The other library is a local and dies at the end of this body, while the controller lives on
    // until TearDown, so the controller is given the fixture's library back first.
    controller->setToolLibrary(&library);
}

TEST_F(TemplateEditControllerTest, DestroyingTheControllerDeletesItsSessionsQuietly)
{
    QPointer<TemplateEditSession> closed = openCard();
    ASSERT_TRUE(closed);
    // No event loop turn follows, so the closed session still exists, waiting for deletion, when
    // the next one opens.
    closed->close();
    QPointer<TemplateEditSession> session = controller->begin(0);
    ASSERT_TRUE(session) << "a closed session waiting for deletion is no open one";
    int heard = 0;
    QObject::connect(controller.get(), &TemplateEditController::sessionChanged, [&heard] { ++heard; });
    // Both sessions have to go within this call: the open one and the closed one whose deferred
    // deletion hasn't run. Neither may send sessionChanged on the way, since a listener would be
    // called by a half-destroyed controller.
    controller.reset();
    EXPECT_TRUE(session.isNull());
    EXPECT_TRUE(closed.isNull());
    EXPECT_EQ(heard, 0);
    // The library and the converter outlive the controller and go on sending signals. There is
    // nothing left to compare; a connection that survived would show itself by touching the
    // destroyed controller during these turns.
    paint(toolOf(pens, 0), {1, 1, 1});
    emit converter.fontListUpdated();
    turnFor(30);
}

}  // namespace
