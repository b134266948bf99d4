// The inspector's model over a real edit session: its readings of the
// selection and the page, its writes, and how it follows its session.
#include "EditSessionFixture.h"

#include "templateeditor/TemplateInspectorModel.h"

#include "rvtest/SignalLog.h"

using rv::templateeditor::TemplateEditSession;
using rv::templateeditor::TemplateInspectorModel;

namespace {

using rv::tmpl::RectMm;
using rv::tmpl::TemplateModel;

TemplateModel modelWith(std::vector<RectMm> rects)
{
    TemplateModel model = a4Model();
    for (std::size_t i = 0; i < rects.size(); ++i)
        model.boxes.push_back(makeBox("rv-tb-" + std::to_string(i + 1), rects[i]));
    return model;
}

class InspectorModelTest : public EditSessionTest
{
protected:
    TemplateInspectorModel model_;
};

TEST_F(InspectorModelTest, ReadsTheFirstSelectedItemAndThePage)
{
    EXPECT_FALSE(model_.hasSelection());
    EXPECT_EQ(model_.xMm(), 0.0);
    EXPECT_EQ(model_.pageWidthMm(), 0.0);
    EXPECT_FALSE(model_.pageEditable());

    open(modelWith({{30, 40, 50, 20}, {100, 60, 40, 30}}));
    model_.setSession(session_);
    EXPECT_FALSE(model_.hasSelection());
    EXPECT_EQ(model_.wMm(), 0.0);
    EXPECT_EQ(model_.pageWidthMm(), 210.0);
    EXPECT_EQ(model_.pageHeightMm(), 297.0);
    EXPECT_TRUE(model_.pageEditable());

    s().select("rv-tb-1");
    EXPECT_EQ(model_.selectionKind(), "text");
    s().setSelection({"rv-tb-2", "rv-tb-1"});
    EXPECT_TRUE(model_.hasSelection());
    EXPECT_EQ(model_.xMm(), 100.0);
    EXPECT_EQ(model_.yMm(), 60.0);
    EXPECT_EQ(model_.wMm(), 40.0);
    EXPECT_EQ(model_.hMm(), 30.0);
}

TEST_F(InspectorModelTest, FieldIsVariousOnlyBeyondTheEditorsTolerance)
{
    struct Case
    {
        const char *name;
        std::vector<RectMm> rects;
        QString field;
        bool various;
    };
    const Case cases[] = {
        {"within 0.001 mm", {{10, 20, 30, 30}, {10.0005, 50, 30, 30}}, "xMm", false},
        {"x apart", {{10, 20, 30, 30}, {12, 50, 30, 30}}, "xMm", true},
        {"y apart", {{10, 20, 30, 30}, {12, 50, 30, 30}}, "yMm", true},
        {"same width", {{10, 20, 30, 30}, {12, 50, 30, 40}}, "wMm", false},
        {"height apart", {{10, 20, 30, 30}, {12, 50, 30, 40}}, "hMm", true},
        {"the third differs", {{10, 20, 30, 30}, {10, 50, 30, 30}, {11, 90, 30, 30}}, "xMm", true},
        {"other name", {{10, 20, 30, 30}, {12, 50, 30, 40}}, "pageWidthMm", false},
        {"empty name", {{10, 20, 30, 30}, {12, 50, 30, 40}}, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(modelWith(c.rects));
        model_.setSession(session_);
        s().selectAll();
        EXPECT_EQ(model_.isFieldVarious(c.field), c.various);
    }
}

TEST_F(InspectorModelTest, WithoutSelectionOrSessionOnlyTheRectangleFieldsAreVarious)
{
    for (const bool withSession : {false, true}) {
        SCOPED_TRACE(withSession);
        if (withSession) {
            open(modelWith({{10, 20, 30, 30}}));
            model_.setSession(session_);
        }
        for (const char *name : {"xMm", "yMm", "wMm", "hMm"})
            EXPECT_TRUE(model_.isFieldVarious(name)) << name;
        EXPECT_FALSE(model_.isFieldVarious("selectionKind"));
    }
}

TEST_F(InspectorModelTest, WritingASideResizesTheWholeSelectionInOneStep)
{
    open(modelWith({{10, 20, 30, 30}, {50, 60, 40, 30}, {100, 120, 20, 30}}));
    model_.setSession(session_);
    s().selectAll();
    rv::test::SignalLog log(&model_);

    model_.setWMm(25);
    for (const auto &box : m().boxes)
        EXPECT_EQ(box.rect.w, 25.0);
    EXPECT_TRUE(log.names().contains("changed"));
    s().undo();
    EXPECT_EQ(m().boxes[0].rect.w, 30.0);
    EXPECT_EQ(m().boxes[1].rect.w, 40.0);
    EXPECT_EQ(m().boxes[2].rect.w, 20.0);
    EXPECT_FALSE(s().canUndo());
}

// A refused value is not left in the field: the model still says it changed,
// so the field reads the session's value again.
TEST_F(InspectorModelTest, ARefusedWriteStillEmitsChanged)
{
    open(modelWith({{10, 20, 30, 30}}));
    model_.setSession(session_);
    s().selectAll();
    const auto before = s().revision();
    rv::test::SignalLog log(&model_);

    model_.setWMm(0);
    model_.setHMm(-4);
    EXPECT_EQ(log.names(), QStringList({"changed", "changed"}));
    EXPECT_EQ(s().revision(), before);
    EXPECT_EQ(model_.wMm(), 30.0);

    // Without a selection there is nothing to write and nothing to say.
    s().clearSelection();
    log.clear();
    model_.setXMm(5);
    EXPECT_TRUE(log.names().isEmpty());
}

// A typed place or size that would put the box off the page is limited, and
// the note says so until the next change.
TEST_F(InspectorModelTest, ALimitedValueSaysWhy)
{
    struct Case
    {
        const char *name;
        void (TemplateInspectorModel::*write)(double);
        double typed;
        double shown;
        QString note;
    };
    // A 50 x 245.4 mm box at (30, 40) on A4; the note says what left no room.
    const Case cases[] = {
        {"Y below the page", &TemplateInspectorModel::setYMm, 60, 51.6,
            "Y was limited to 51.60 mm: the box is 245.40 mm high on a page 297.00 mm high."},
        {"X left of the page", &TemplateInspectorModel::setXMm, -5, 0,
            "X was limited to 0.00 mm: the box can't start before the page's edge."},
        {"W past the right edge", &TemplateInspectorModel::setWMm, 200, 180,
            "W was limited to 180.00 mm: from X 30.00 mm the page, 210.00 mm wide, has no more room."},
        {"Y that fits", &TemplateInspectorModel::setYMm, 20, 20, ""},
        {"H that fits", &TemplateInspectorModel::setHMm, 100, 100, ""},
        {"a refused size is not limited", &TemplateInspectorModel::setWMm, 0, 50, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(modelWith({{30, 40, 50, 245.4}}));
        model_.setSession(session_);
        s().selectAll();
        (model_.*c.write)(c.typed);
        const QRectF rect = s().itemRectMm("rv-tb-1");
        const double shown = c.write == &TemplateInspectorModel::setXMm ? rect.x()
            : c.write == &TemplateInspectorModel::setYMm                ? rect.y()
            : c.write == &TemplateInspectorModel::setWMm                ? rect.width()
                                                                        : rect.height();
        EXPECT_NEAR(shown, c.shown, 1e-9);
        EXPECT_EQ(model_.limitNote(), c.note);
    }

    // Typed again, the value is still limited; the field handing back what it
    // shows as it loses the keyboard is no edit and keeps the note; then an
    // undo clears it.
    model_.setYMm(60);
    model_.setYMm(60);
    EXPECT_FALSE(model_.limitNote().isEmpty());
    model_.setYMm(51.6);
    EXPECT_FALSE(model_.limitNote().isEmpty());
    s().undo();
    EXPECT_TRUE(model_.limitNote().isEmpty());

    // A box as wide as the page can't move across it; the note speaks the fields' unit.
    open(modelWith({{0, 40, 210, 50}}));
    model_.setSession(session_);
    model_.setProperty("unitsInMM", false);
    s().selectAll();
    model_.setXMm(25);
    EXPECT_EQ(
        model_.limitNote(), "X was limited to 0.00 in: the box is 8.27 in wide on a page 8.27 in wide.");
}

TEST_F(InspectorModelTest, PageWritesKeepTheOtherSide)
{
    open(modelWith({}));
    model_.setSession(session_);
    model_.setPageWidthMm(150);
    EXPECT_EQ(m().page.widthMm, 150.0);
    EXPECT_EQ(m().page.heightMm, 297.0);
    model_.setPageHeightMm(100);
    EXPECT_EQ(m().page.widthMm, 150.0);
    EXPECT_EQ(m().page.heightMm, 100.0);
}

TEST_F(InspectorModelTest, FollowsItsSessionAndOnlyIt)
{
    open(modelWith({{10, 20, 30, 30}}));
    rv::test::SignalLog log(&model_);

    model_.setSession(session_);
    EXPECT_EQ(log.names(), QStringList({"sessionChanged", "changed"}));
    log.clear();
    model_.setSession(session_);
    EXPECT_TRUE(log.names().isEmpty());

    s().selectAll();
    EXPECT_EQ(log.names(), QStringList({"changed"}));

    // After a switch the old session's changes are no longer reported.
    TemplateEditSession other(host_, 0, modelWith({{10, 20, 30, 30}}), {});
    model_.setSession(&other);
    log.clear();
    s().clearSelection();
    EXPECT_TRUE(log.names().isEmpty());

    model_.setSession(nullptr);
    EXPECT_EQ(log.names(), QStringList({"sessionChanged", "changed"}));
    EXPECT_EQ(model_.session(), nullptr);
    log.clear();
    other.selectAll();
    EXPECT_TRUE(log.names().isEmpty());
}

TEST_F(InspectorModelTest, ASessionDestroyedLeavesTheEmptyReadings)
{
    open(modelWith({{10, 20, 30, 30}}));
    model_.setSession(session_);
    s().selectAll();
    rv::test::SignalLog log(&model_);

    delete session_.data();
    EXPECT_EQ(log.names(), QStringList({"sessionChanged", "changed"}));
    EXPECT_EQ(model_.session(), nullptr);
    EXPECT_FALSE(model_.hasSelection());
    EXPECT_EQ(model_.xMm(), 0.0);
    EXPECT_EQ(model_.selectionKind(), QString());
}

}  // namespace
