// The editor support over real sessions and settings: page labels from a
// media-size model, boxes whose text doesn't fit, the status lines and their
// order, the merge-field line, the "Align to" choice, the window placement
// and the font list.

#include "TextEditFixture.h"

#include "ExecutorTurns.h"

#include "settings/JSettings.h"
#include "templateeditor/EditorWindowGeometry.h"
#include "templateeditor/StrokeEditController.h"
#include "templateeditor/TemplateEditorSupport.h"
#include "text/FontNames.h"

#include <QGuiApplication>
#include <QScreen>

#include <QSignalSpy>
#include <QStandardItemModel>

using rv::templateeditor::CsvColumnsState;
using rv::templateeditor::StrokeEditController;
using rv::templateeditor::TemplateEditorSupport;

namespace {

// The roles the media-size list has; sizes in millimetres.
std::unique_ptr<QStandardItemModel> paperModel(const QList<std::tuple<QString, double, double>> &rows)
{
    auto model = std::make_unique<QStandardItemModel>();
    // The numbers given to the names here must match those passed to setData below, or a reader
    // that goes by role name finds no size.
    model->setItemRoleNames(
        {{Qt::UserRole + 1, "name"}, {Qt::UserRole + 2, "width"}, {Qt::UserRole + 3, "height"}});
    for (const auto &[name, w, h] : rows) {
        auto *item = new QStandardItem;
        item->setData(name, Qt::UserRole + 1);
        item->setData(w, Qt::UserRole + 2);
        item->setData(h, Qt::UserRole + 3);
        // The model takes ownership of the item, so the bare new needs no delete.
        model->appendRow(item);
    }
    return model;
}

// Reduces the status lines to their texts in order, so that one comparison checks wording, order
// and count together. A line without a "text" key shows up as an empty string.
QStringList texts(const QVariantList &lines)
{
    QStringList out;
    for (const QVariant &line : lines)
        out << line.toMap().value("text").toString();
    return out;
}

// The companion of texts(): entry i tells whether line i is a warning. A missing "warning" key
// reads as false.
QList<bool> warnings(const QVariantList &lines)
{
    QList<bool> out;
    for (const QVariant &line : lines)
        out << line.toMap().value("warning").toBool();
    return out;
}

// The closing hint when boxes exist and none is being edited, which is the state nextStep() calls
// "finish".
const QString kFinish = "Double-click a text box to edit it, or click Apply when you're done.";

class SupportTest : public TextEditModeTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, as it sets up the session that s() returns and the tests
        // here use.
        TextEditModeTest::SetUp();
        paper_ = paperModel({{"Letter", 215.9, 279.4}, {"A4", 210.0, 297.0}});
        support_ = std::make_unique<TemplateEditorSupport>(nullptr, paper_.get());
    }

    // Fit reports per box for every later render.
    void renderWithFits(std::map<std::string, rv::text::TextBlockFit> fits)
    {
        // The lambda holds its own copy of the fits, because the cache calls it long after this
        // method has returned. A fit is reported only when the rendered SVG contains the box's id;
        // the closing quote in the search keeps "rv-tb-1" from also matching "rv-tb-10".
        s().renderCache().setRenderFunction(
            [fits](const std::string &svg, const rv::text::TextRenderRequest &) {
                rv::text::TextRenderResult result;
                result.ok = true;
                for (const auto &[id, fit] : fits) {
                    if (svg.find("id=\"" + id + "\"") != std::string::npos)
                        result.blockFits.push_back(fit);
                }
                return result;
            });
        // Results from before the new function was set must be dropped, and the renders that
        // follow must finish, before a test reads the fits. Open the model before calling this
        // method.
        s().invalidateRenders();
        runExecutorUntilIdle();
    }

    std::unique_ptr<QStandardItemModel> paper_;
    // Declared after paper_ so that it is destroyed before the model whose raw pointer it was
    // given.
    std::unique_ptr<TemplateEditorSupport> support_;
};

TEST_F(SupportTest, PageLabelsNameTheMatchingPresetInEitherOrientation)
{
    struct Case
    {
        double w, h;
        bool unitsMm;
        QString label;
    };
    // The sizes probe how closely a page must match a preset. 279.6 × 216.0 is 0.2 and 0.1 mm off
    // a turned Letter and 297.4 is 0.4 mm off A4, and both match; 216.5 is 0.6 mm off Letter and
    // becomes "Custom". The unit only matters for custom sizes: 100 mm / 25.4 gives 3.94 in. A
    // custom label has no orientation word.
    const Case cases[] = {
        {215.9, 279.4, true, "Letter · Portrait"},
        {279.6, 216.0, true, "Letter · Landscape"},
        {297.4, 210.0, false, "A4 · Landscape"},
        {100.0, 100.0, true, "Custom · 100.0 mm × 100.0 mm"},
        {100.0, 100.0, false, "Custom · 3.94 in × 3.94 in"},
        {216.5, 279.4, true, "Custom · 216.5 mm × 279.4 mm"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        TemplateModel model = a4Model();
        model.page.widthMm = c.w;
        model.page.heightMm = c.h;
        open(std::move(model));
        // The label comes from the session's current page, so each case opens a fresh model with
        // its size.
        EXPECT_EQ(support_->pageLabel(&s(), c.unitsMm), c.label);
    }
    EXPECT_EQ(support_->pageLabel(nullptr, true), QString());

    // A model without the size roles offers no presets.
    QStandardItemModel plain;
    // This item has a display text but no "width" or "height" role, so there is nothing to build a
    // preset from.
    plain.appendRow(new QStandardItem("A4"));
    EXPECT_TRUE(TemplateEditorSupport(nullptr, &plain).paperPresets().isEmpty());
    EXPECT_TRUE(TemplateEditorSupport(nullptr, nullptr).paperPresets().isEmpty());
}

TEST_F(SupportTest, TextShrunkBelowSeventyPercentCountsAsNotFitting)
{
    TemplateModel model = a4Model();
    model.boxes = {makeBox("rv-tb-1", {20, 20, 50, 20}), makeBox("rv-tb-2", {20, 50, 50, 20}),
        makeBox("rv-tb-3", {20, 80, 50, 20}), makeBox("rv-tb-4", {20, 110, 50, 20})};
    // An object gets no fit report and must not turn up among the overflowing boxes.
    model.objects = {makeObject("rv-obj-1", {100, 20, 10, 10}, 10, 10)};
    open(std::move(model));
    // Four reports around the limits: the first box counts although its scale is 1.0, because of
    // its 3, while the fourth with 2 at the same scale does not. With 1 the scale decides: 0.69
    // counts and exactly 0.7 still fits.
    renderWithFits({{"rv-tb-1", {"rv-tb-1", 3, 1.0}}, {"rv-tb-2", {"rv-tb-2", 1, 0.69}},
        {"rv-tb-3", {"rv-tb-3", 1, 0.7}}, {"rv-tb-4", {"rv-tb-4", 2, 1.0}}});
    EXPECT_EQ(support_->overflowingBoxIds(&s()), QStringList({"rv-tb-1", "rv-tb-2"}));
    EXPECT_TRUE(support_->overflowingBoxIds(nullptr).isEmpty());
}

TEST_F(SupportTest, StatusLinesComeInTheirOrder)
{
    TemplateModel model = a4Model();
    model.boxes = {makeBox("rv-tb-1", {20, 20, 50, 20}), makeBox("rv-tb-2", {20, 50, 50, 20})};
    // The second argument feeds the two last lines: its 1 becomes "1 text object", and its 2
    // brings the pen defects line, which the document opened below with {3, 1} doesn't show.
    open(std::move(model), {1, 2});
    renderWithFits({{"rv-tb-1", {"rv-tb-1", 3, 1.0}}, {"rv-tb-2", {"rv-tb-2", 3, 1.0}}});
    // The host refuses the apply with this message, which then has to lead the status lines.
    host_.applyError = "The document is busy.";
    ASSERT_FALSE(s().apply());

    QVariantList lines = support_->statusLines(&s());
    // Problems come first, then the next step, then the notes about the document. Both boxes are
    // counted in a single line, and only the two problems are warnings.
    EXPECT_EQ(texts(lines),
        QStringList({"The document is busy.", "Text doesn't fit in 2 text boxes.", kFinish,
            "1 text object in this file can't be edited here.",
            "Pen defects will be re-randomized for this document when you apply."}));
    EXPECT_EQ(warnings(lines), QList<bool>({true, true, false, false, false}));

    // A page off the Prepare paper, described by its preset or its size.
    TemplateModel other = a4Model();
    other.boxes = {makeBox("rv-tb-1", {20, 20, 50, 20})};
    // The expected lines below contain neither the apply error nor the overflow count, so opening
    // another document must clear both.
    open(std::move(other), {3, 1});
    runExecutorUntilIdle();
    struct Case
    {
        QSizeF paper;
        bool unitsMm;
        QString line;
    };
    // The page stays A4 while the host's paper changes. Width above height makes 279.4 × 215.9 a
    // landscape Letter; 100 × 150 matches no preset and is given as a size, in inches 100 / 25.4 =
    // 3.94 and 150 / 25.4 = 5.91.
    const Case cases[] = {
        {{279.4, 215.9}, true, "Page differs from the paper in Prepare (Letter, landscape)"},
        {{215.9, 279.4}, true, "Page differs from the paper in Prepare (Letter, portrait)"},
        {{100, 150}, true, "Page differs from the paper in Prepare (100.0 mm × 150.0 mm)"},
        {{100, 150}, false, "Page differs from the paper in Prepare (3.94 in × 5.91 in)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // Set the host's value before telling the session, so that the handler finds the new
        // paper.
        host_.paper = c.paper;
        s().onHostPaperChanged();
        lines = support_->statusLines(&s(), c.unitsMm);
        EXPECT_EQ(texts(lines),
            QStringList({c.line, kFinish, "3 text objects in this file can't be edited here."}));
        // A different paper size is information, not a problem, though its line stands ahead of
        // the next step.
        EXPECT_EQ(warnings(lines), QList<bool>({false, false, false}));
    }
    // Without a session the list is empty; not even the next step is offered.
    EXPECT_TRUE(support_->statusLines(nullptr).isEmpty());
}

TEST_F(SupportTest, NextStepFollowsTheBoxesAndTheEdit)
{
    // The fixture's template already has boxes and none is being edited.
    EXPECT_EQ(support_->nextStep(&s()), "finish");
    ASSERT_TRUE(s().beginTextEdit(QStringLiteral("rv-tb-1"), quickDocument_, 1.0));
    EXPECT_EQ(support_->nextStep(&s()), "editing");
    // The next step comes last here because this document has no notes to follow it.
    EXPECT_EQ(texts(support_->statusLines(&s())).last(), "Type in the box. Click Apply when you're done.");
    s().endTextEdit();

    // Objects don't count as something to type in: with no text box the step is still to add one.
    TemplateModel objectsOnly = a4Model();
    objectsOnly.objects = {makeObject("rv-obj-1", {100, 20, 10, 10}, 10, 10)};
    open(std::move(objectsOnly));
    EXPECT_EQ(support_->nextStep(&s()), "addTextBox");
    EXPECT_EQ(texts(support_->statusLines(&s())), QStringList({"Add a text box to start."}));
    EXPECT_EQ(support_->nextStep(nullptr), QString());
}

TEST_F(SupportTest, TheStrokeEditorsStatusWarnsOnlyForTextThatCantBeDrawn)
{
    ASSERT_TRUE(s().beginTextEdit(QStringLiteral("rv-tb-1"), quickDocument_, 1.0));
    // The stroke controller is reached through the running text edit, hence the beginTextEdit()
    // before it and the null check after it.
    StrokeEditController *edit = s().strokeEdit();
    ASSERT_NE(edit, nullptr);
    struct Case
    {
        int reasons;
        QString line;
        bool warning;
    };
    // The reasons are bit flags. When Truncated and Slow are both set, the text that can't be
    // drawn wins: its message appears, as a warning, and the one about slow rendering is left out.
    const Case cases[] = {
        {StrokeEditController::Slow, "Showing plain text while this box renders.", false},
        {StrokeEditController::Failed,
            "This box's text doesn't fit or couldn't be drawn. Showing plain text.", true},
        {StrokeEditController::Truncated | StrokeEditController::Slow,
            "This box's text doesn't fit or couldn't be drawn. Showing plain text.", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reasons);
        // Forces the state directly, so that the case doesn't depend on how long a render takes or
        // whether it fails.
        edit->setForcedReasonsForTest(c.reasons);
        const QVariantList lines = support_->statusLines(&s());
        // The reason's line comes first and the next step still follows it, so there are at least
        // two.
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(texts(lines).first(), c.line);
        EXPECT_EQ(warnings(lines).first(), c.warning);
    }
}

TEST_F(SupportTest, TheMergeFieldLineNamesMissingColumnsOnceOrTheFirstMalformedField)
{
    CsvColumnsState columns;
    columns.status = CsvColumnsState::Ready;
    columns.path = "/data/rows.csv";
    // One known column, "Name". The first case uses it; the other cases use names that don't match
    // it.
    columns.columns = {{"Name", 0}};
    host_.columns = columns;
    host_.merge = true;
    // The session learns of the columns and the merge switch through this call, so both must be
    // set on the host first.
    s().onHostCsvColumnsChanged();

    // With merging on, the typing hint also mentions Insert Field;
    // NextStepFollowsTheBoxesAndTheEdit expects the shorter text.
    const QString insertHint
        = "Type in the box, or use Insert Field to add a merge field. Click Apply when you're done.";
    struct Case
    {
        QString text;
        QString line;
    };
    // Names are compared without case or outer spaces, and the first spelling is shown: "{{b}}"
    // and "{{B }}" are one field. The second case therefore has A, b, c, d and e, five in all, of
    // which three are named and "2 more" are counted. A malformed field hides the missing ones,
    // and of several malformed fields the first in the text is reported, as the last two cases
    // show by swapping their order.
    const Case cases[] = {
        {"{{Name}}", ""},
        {"{{A}} {{b}} {{B }} {{c}} {{d}} {{e}}",
            "5 fields don't match a column in the CSV: A, b, c and 2 more"},
        {"{{x}} {{y}} {{X}}", "2 fields don't match a column in the CSV: x, y"},
        {"{{Nmae}}", "1 field doesn't match a column in the CSV: Nmae"},
        {"{{A}} {{b}} {{}} {{a{{b}}", "This merge field isn't written correctly: {{}}"},
        {"{{a{{b}} {{}}", "Merge fields can't be nested: write a prefix as {{[[ for ]]column}}"},
    };
    ASSERT_TRUE(s().beginTextEdit(QStringLiteral("rv-tb-3"), quickDocument_, 1.0));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // One edit stays open for all cases. The status is read straight after the text is
        // replaced, with no executor turn between, so it must follow the text being typed and not
        // a finished render.
        doc()->setPlainText(c.text);
        const QVariantList lines = support_->statusLines(&s());
        QStringList expected;
        if (!c.line.isEmpty())
            expected << c.line;
        expected << insertHint;
        EXPECT_EQ(texts(lines), expected);
        // For a matching field the first line is the hint itself, which is not a warning.
        EXPECT_EQ(warnings(lines).first(), !c.line.isEmpty());
    }
}

TEST_F(SupportTest, AlignReferenceTakesZeroToTwoAndFollowsTheSettings)
{
    QSignalSpy changed(support_.get(), &TemplateEditorSupport::alignReferenceChanged);
    // 3 and -1 are out of range and 0 is already the value, so none of the three may emit the
    // signal.
    support_->setAlignReference(3);
    support_->setAlignReference(-1);
    support_->setAlignReference(0);
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(support_->alignReference(), 0);
    support_->setAlignReference(1);
    EXPECT_EQ(changed.size(), 1);

    // Attaching settings that hold another value announces it once.
    rv::settings::JSettings settings;
    settings.setTemplateAlignReference(2);
    // The support holds 1 and the settings hold 2, so attaching them is one change. Attaching the
    // same object again below is silent.
    support_->setSettings(&settings);
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(support_->alignReference(), 2);
    support_->setSettings(&settings);
    EXPECT_EQ(changed.size(), 2);

    // With settings attached, a new value is written through to them and still announced only
    // once.
    support_->setAlignReference(0);
    EXPECT_EQ(settings.templateAlignReference(), 0);
    EXPECT_EQ(changed.size(), 3);
    // An invalid value must not reach the settings either.
    support_->setAlignReference(3);
    EXPECT_EQ(settings.templateAlignReference(), 0);
    settings.setTemplateAlignReference(1);
    EXPECT_EQ(changed.size(), 4) << "a change made elsewhere is forwarded";
}

TEST(EditorWindowGeometry, PlacesTheWindowOnAScreenThatExists)
{
    using rv::templateeditor::PixelRect;
    const rv::templateeditor::PixelSize minSize {900, 600};
    // The usable area starts at y = 25 and ends at 900. The default 1200 × 800 window centred in
    // it lands at x = (1440 - 1200) / 2 = 120 and y = 25 + 75 / 2, with the half pixel dropped:
    // 62.
    const PixelRect laptop {0, 25, 1440, 875};
    // Lies to the right of the laptop screen. It is smaller than the default window but larger
    // than minSize, so a default window placed here shrinks to the whole screen.
    const PixelRect small {1440, 0, 1024, 700};
    struct Case
    {
        const char *name;
        PixelRect saved;
        std::vector<PixelRect> screens;
        int preferred;
        rv::templateeditor::FrameMargins margins;
        PixelRect expected;
    };
    // A saved window stays on the screen it lies on, even when another one is preferred; the
    // preferred screen decides only if nothing is saved or the saved place is on no screen. With
    // margins the whole frame is centred: 1210 × 835 leaves 230 and 40 spare, so the content
    // starts at 115 + 5 = 120 and 25 + 20 + 30 = 75. Without screens a saved rectangle comes back
    // as it is, even below the minimum size.
    const Case cases[] = {
        {"nothing saved, centred", {}, {laptop}, 0, {}, {120, 25 + 37, 1200, 800}},
        {"nothing saved, screen too small", {}, {laptop, small}, 1, {}, {1440, 0, 1024, 700}},
        {"preferred out of range means the first", {}, {laptop, small}, 5, {}, {120, 62, 1200, 800}},
        {"saved on the small screen stays there", {1500, 10, 950, 650}, {laptop, small}, 0, {},
            {1500, 10, 950, 650}},
        {"saved larger than its screen shrinks", {1500, 10, 1400, 900}, {laptop, small}, 0, {},
            {1440, 0, 1024, 700}},
        {"saved below the minimum grows", {100, 100, 300, 200}, {laptop}, 0, {}, {100, 100, 900, 600}},
        {"unplugged monitor: onto the preferred one", {4000, 2000, 1600, 1000}, {laptop, small}, 1, {},
            {1440, 0, 1024, 700}},
        {"the frame must fit too", {}, {laptop}, 0, {5, 30, 5, 5}, {120, 25 + 30 + 20, 1200, 800}},
        {"no screens keep the saved one", {4000, 2000, 10, 10}, {}, 0, {}, {4000, 2000, 10, 10}},
        {"no screens and nothing saved", {}, {}, 0, {}, {0, 0, 1200, 800}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PixelRect placed = rv::templateeditor::fitEditorGeometry(c.saved, c.screens, c.preferred,
            minSize, rv::templateeditor::kDefaultEditorWindowSize, c.margins);
        EXPECT_EQ(placed, c.expected)
            << placed.x << "," << placed.y << " " << placed.width << "x" << placed.height;
    }
}

TEST_F(SupportTest, SavedGeometryIsKeptInTheSettingsAndAZeroWidthIsIgnored)
{
    const QList<QRect> screens {QRect(0, 0, 1440, 875)};
    const QSize minSize(900, 600);
    // Both passes expect the same placement from the support; what differs is whether the settings
    // hear of it.
    for (bool withSettings : {false, true}) {
        SCOPED_TRACE(withSettings);
        TemplateEditorSupport support(nullptr, nullptr);
        rv::settings::JSettings settings;
        if (withSettings)
            support.setSettings(&settings);
        // Nothing is saved yet, so the default window is centred: (1440 - 1200) / 2 = 120 and (875
        // - 800) / 2 = 37.
        EXPECT_EQ(support.restoredEditorGeometry(screens, 0, {}, minSize), QRect(120, 37, 1200, 800));
        support.saveEditorGeometry(QRect(50, 40, 1000, 700));
        // A rectangle without width must not replace the good one saved just before.
        support.saveEditorGeometry(QRect(10, 10, 0, 500));
        EXPECT_EQ(support.restoredEditorGeometry(screens, 0, {}, minSize), QRect(50, 40, 1000, 700));
        // Without settings attached, the support remembers the rectangle itself and this separate
        // settings object stays untouched.
        EXPECT_EQ(settings.templateEditorGeometry(), withSettings ? QRect(50, 40, 1000, 700) : QRect());
    }
    // The window form reads the application's screens.
    TemplateEditorSupport support(nullptr, nullptr);
    const QRect placed = support.restoredEditorGeometry(nullptr, minSize);
    // The screens depend on the machine running the test, so only containment can be checked, not
    // exact numbers.
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(placed));
}

TEST(TemplateEditorSupportFonts, TableFontsFirstThenEachOtherNameOnce)
{
    const std::vector<rv::text::FontTableEntry> &table = rv::text::fontDisplayNameTable();
    // Both table[0] and table[1] are read below.
    ASSERT_GE(table.size(), 2u);
    const QString tableInternal = QString::fromStdString(table[0].engineName);
    const QString tableDisplay = QString::fromStdString(table[1].displayName);
    // A name is dropped if the table has it as an engine name or as a display name, or if it was
    // already added. Of the five names only "MyHand" and "Other" remain, hence the table's size
    // plus two.
    const QVariantList entries
        = TemplateEditorSupport::fontEntriesFor({"MyHand", tableInternal, "MyHand", tableDisplay, "Other"});
    ASSERT_EQ(entries.size(), int(table.size()) + 2);
    EXPECT_EQ(entries[0].toMap().value("internalName").toString(), tableInternal);
    EXPECT_EQ(
        entries[0].toMap().value("displayName").toString(), QString::fromStdString(table[0].displayName));
    // A font the table doesn't know uses its one name as both display and internal name.
    EXPECT_EQ(entries[int(table.size())].toMap(),
        QVariantMap({{"displayName", "MyHand"}, {"internalName", "MyHand"}}));
    EXPECT_EQ(entries.last().toMap().value("displayName"), "Other");

    TemplateEditorSupport support(nullptr, nullptr);
    EXPECT_EQ(support.fontEntries().size(), int(table.size())) << "no font source: the table only";
    EXPECT_EQ(support.displayNameFor(tableInternal), QString::fromStdString(table[0].displayName));
    // A name that is already a display name comes back unchanged, as does an unknown one.
    EXPECT_EQ(support.displayNameFor(tableDisplay), tableDisplay);
    EXPECT_EQ(support.displayNameFor("MyHand"), "MyHand");
    EXPECT_EQ(support.documentLabel(0), QString()) << "no document controller";
}

}  // namespace
