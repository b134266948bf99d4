// Apply, leaving and the template save of an edit session over an in-memory host.
#include "EditSessionFixture.h"

#include "rvtest/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

using rv::templateeditor::TemplateEditSession;

namespace {

// Each test opens a session on an A4 model through openWithBox(), changes it or the in-memory
// host, then checks what apply(), leaving and saveTemplateSnapshot() return, signal and keep.
// apply() goes through only when the host still reports the document, generation and revision the
// session was opened on. A refusal leaves the model and its unapplied state alone and puts the
// reason in lastError(). Saving shares lastError() with apply() but adds no undo step.
constexpr const char *kFlowed
    = "The Template Editor works on single-page templates, so it isn't available for flowed documents.";
constexpr const char *kReplaced = "This document was replaced or changed while the Template Editor was open, "
                                  "so these changes can't be applied to it.";

class ApplyTest : public EditSessionTest
{
protected:
    TemplateEditSession &openWithBox()
    {
        rv::tmpl::TemplateModel model = a4Model();
        model.boxes.push_back(makeBox("rv-tb-1", {20, 20, 60, 20}));
        // The host has to report the revision the model carries, or apply() refuses. It is read
        // here because the model is moved away on the next line.
        host_.appliedRevision = model.revision;
        return open(std::move(model));
    }
};

TEST_F(ApplyTest, ApplyHandsOverTheModelAndMakesItTheBaseline)
{
    host_.applyResult = true;
    TemplateEditSession &session = openWithBox();
    ASSERT_TRUE(session.moveItem("rv-tb-1", 30, 40));
    ASSERT_TRUE(session.hasUnappliedChanges());
    QSignalSpy applied(&session, &TemplateEditSession::applied);
    // Created after the move, so it counts the flip from true to false and not the earlier one.
    QSignalSpy unapplied(&session, &TemplateEditSession::hasUnappliedChangesChanged);

    ASSERT_TRUE(session.apply());
    EXPECT_EQ(applied.size(), 1);
    EXPECT_EQ(unapplied.size(), 1);
    EXPECT_FALSE(session.hasUnappliedChanges());
    EXPECT_TRUE(session.lastError().isEmpty());
    EXPECT_TRUE(session.isOpen());
    EXPECT_TRUE(session.canUndo()) << "the stack is only marked clean";
    ASSERT_EQ(host_.appliedModels.size(), 1u);
    EXPECT_EQ(host_.appliedModels.back().revision, session.revision());
    EXPECT_DOUBLE_EQ(host_.appliedModels.back().boxes.front().rect.x, 30.0);

    // The second apply sees the revision the first stored.
    EXPECT_TRUE(session.apply());
    // Nothing changed in between, yet the model is handed over again: apply() does not skip an
    // unchanged model.
    EXPECT_EQ(host_.appliedModels.size(), 2u);

    // The baseline now has the box at x = 30, so going back to x = 20 counts as a change again.
    session.undo();
    EXPECT_TRUE(session.hasUnappliedChanges());
}

TEST_F(ApplyTest, RefusalsKeepTheModelAndSayWhy)
{
    struct Case
    {
        const char *name;
        std::function<void(TestHost &)> change;
        QString expected;
    };
    const std::vector<Case> cases {
        {"flowed, before any other check",
            [](TestHost &h) {
                // The generation differs as well, which alone would give kReplaced. Getting
                // kFlowed shows that the flow check comes first.
                h.flow = true;
                h.generation = 9;
            },
            kFlowed},
        {"another document", [](TestHost &h) { h.docId = "doc-2"; }, kReplaced},
        {"reloaded", [](TestHost &h) { h.generation = 2; }, kReplaced},
        {"applied elsewhere", [](TestHost &h) { h.appliedRevision = 99; }, kReplaced},
        {"template removed", [](TestHost &h) { h.appliedRevision.reset(); }, kReplaced},
        {"refused with a text",
            [](TestHost &h) {
                h.applyResult = false;
                h.applyError = "Disk on fire.";
            },
            "Disk on fire."},
        {"refused without a text", [](TestHost &h) { h.applyResult = false; },
            "The template could not be applied."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh host drops the previous case's change and its recorded models. It must be in
        // place before openWithBox() stores the revision in it.
        host_ = TestHost {};
        host_.applyResult = true;
        TemplateEditSession &session = openWithBox();
        ASSERT_TRUE(session.moveItem("rv-tb-1", 30, 40));
        const rv::tmpl::TemplateModel before = session.model();
        c.change(host_);
        EXPECT_FALSE(session.apply());
        EXPECT_EQ(session.lastError(), c.expected);
        EXPECT_TRUE(sameModel(session.model(), before));
        EXPECT_TRUE(session.hasUnappliedChanges());
        // The list stays empty even in the cases where the host itself was asked and refused.
        EXPECT_TRUE(host_.appliedModels.empty());
    }
}

TEST_F(ApplyTest, AContextRefreshDuringTheApplyRunsOnceAfterIt)
{
    host_.applyResult = true;
    TemplateEditSession &session = openWithBox();
    QSignalSpy available(&session, &TemplateEditSession::rowPreviewAvailableChanged);
    // Starts as true so that the check below also fails if the hook never runs.
    bool seenDuring = true;
    host_.duringApply = [&] {
        host_.context.options.dataMergeEnabled = true;
        host_.context.options.csvFilePath = "/tmp/rows.csv";
        session.onHostRenderContextChanged();
        seenDuring = session.rowPreviewAvailable();
    };
    ASSERT_TRUE(session.apply());
    EXPECT_FALSE(seenDuring) << "deferred while applying";
    EXPECT_TRUE(session.rowPreviewAvailable());
    // The refresh held back during the apply is carried out once, so the availability flips a
    // single time.
    EXPECT_EQ(available.size(), 1);
}

TEST_F(ApplyTest, LeavingTwiceSignalsOnce)
{
    TemplateEditSession &session = openWithBox();
    // One list shared by both signals records their relative order, which two separate spies would
    // not show.
    QStringList order;
    QObject::connect(&session, &TemplateEditSession::openChanged, [&] { order << "open"; });
    QObject::connect(&session, &TemplateEditSession::closed, [&] { order << "closed"; });
    session.cancel();
    session.close();
    EXPECT_EQ(order, (QStringList {"open", "closed"}));
    EXPECT_FALSE(session.apply());
}

TEST_F(ApplyTest, SaveWritesTheTemplateAndReportsFailures)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TemplateEditSession &session = openWithBox();
    QSignalSpy errors(&session, &TemplateEditSession::lastErrorChanged);

    EXPECT_FALSE(session.saveTemplateSnapshot(QString()));
    EXPECT_EQ(session.lastError(), "The template couldn't be saved: No file name was given.");

    // A web address is never taken for a path below the working folder.
    const QString cwd = QDir::currentPath();
    // If the address were taken as a relative path, something would appear in this empty folder.
    // The working folder belongs to the whole process, so it is restored right after the call.
    QDir::setCurrent(folder.path());
    EXPECT_FALSE(session.saveTemplateSnapshot("https://h/x.svg"));
    QDir::setCurrent(cwd);
    EXPECT_EQ(session.lastError(), "The template couldn't be saved: Only local files can be saved.");
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    // The parent folders don't exist. Just the fixed start of the message is compared, as the rest
    // depends on the cause.
    EXPECT_FALSE(session.saveTemplateSnapshot(folder.filePath("missing/dir/x.svg")));
    EXPECT_TRUE(session.lastError().startsWith("The template couldn't be saved: "));

    // A file URL; a success clears the save error.
    const QString path = folder.filePath("Grüße-template.svg");
    // The non-ASCII name has to survive the way from URL text back to a local path.
    ASSERT_TRUE(session.saveTemplateSnapshot(QUrl::fromLocalFile(path).toString()));
    EXPECT_TRUE(session.lastError().isEmpty());
    const QByteArray written = rv::test::readFileBytes(path);
    EXPECT_TRUE(written.startsWith("<")) << written.left(80).toStdString();
    EXPECT_TRUE(written.contains("rv-tb-1"));
    EXPECT_FALSE(session.hasUnappliedChanges());
    EXPECT_FALSE(session.canUndo());

    // Another kind of error stays.
    host_.applyResult = false;
    // This leaves an apply error behind, and the successful save after it must not clear that one.
    EXPECT_FALSE(session.apply());
    ASSERT_TRUE(session.saveTemplateSnapshot(path));
    EXPECT_EQ(session.lastError(), "The template could not be applied.");
    EXPECT_EQ(session.templateSvgFileName(), "template.svg");
}

}  // namespace
