// The merge-field side of the edit session on a real TextEdit's document:
// the fields offered, the fields of the box in edit and inserting fields.

#include "TextEditFixture.h"

#include "rvtest/TestFiles.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using rv::templateeditor::ColumnIssue;
using rv::templateeditor::columnIssueMessage;
using rv::templateeditor::CsvColumn;
using rv::templateeditor::CsvColumnsState;
using rv::templateeditor::StrokeEditController;
using rv::templateeditor::TemplateEditSession;

namespace {

// Drives the session's merge-field functions on a real TextEdit's document with CSV columns
// supplied by the test host. A test sets columns through columns(), which also notifies the
// session, and starts a pass on the empty box 3 through edit(). The session then lists the fields
// on offer, describes the tokens in the typed text and inserts new ones. What counts as missing or
// insertable depends on the column state and the merge switch together, so tests change these
// while the text stays the same. Refused insertions return -1 and leave the document alone.
const char *const kMergeOff = "Data merge is off. Turn it on in the Text tab to list CSV columns here.";

// The number beside each column name is 0 for a usable column. Columns with 1 or 2 there are
// refused for insertion in the tests below.
CsvColumnsState ready(std::vector<CsvColumn> columns)
{
    CsvColumnsState state;
    state.status = CsvColumnsState::Ready;
    state.path = QStringLiteral("/data/rows.csv");
    state.columns = std::move(columns);
    return state;
}

class FieldsTest : public TextEditModeTest
{
protected:
    // Both host values are set before the slot is called, because the session takes them over when
    // it is notified.
    void columns(CsvColumnsState state, bool merge = true)
    {
        host_.columns = std::move(state);
        host_.merge = merge;
        s().onHostCsvColumnsChanged();
    }
    // Types text into box 3 (empty) and leaves the caret at its end.
    void edit(const QString &text)
    {
        // A failed ASSERT leaves just this helper, and the calling test runs on.
        ASSERT_TRUE(s().beginTextEdit(QStringLiteral("rv-tb-3"), quickDocument_, 1.0));
        type(0, text);
    }
    QStringList labels() const
    {
        QStringList out;
        for (const QVariant &entry : session_->fieldEntries())
            out << entry.toMap().value("label").toString();
        return out;
    }
};

}  // namespace

TEST_F(FieldsTest, EntriesStateAndMessageFollowTheColumns)
{
    // These four stay on offer whatever happens to the CSV file, and they follow the columns when
    // there are any.
    const QStringList builtIns {"Next row", "Signature", "Alternate signature", "Initials"};
    EXPECT_EQ(labels(), builtIns) << "made with the session";

    struct Case
    {
        const char *name;
        CsvColumnsState state;
        bool merge;
        QString fieldsState;
        QString message;
        QStringList labels;
    };
    CsvColumnsState loading;
    loading.status = CsvColumnsState::Loading;
    CsvColumnsState failed;
    failed.status = CsvColumnsState::Error;
    failed.error = "file not found";
    // The cases run on one session, so each is also a transition from the one before. In the
    // first, a column is ready but the merge is off: the state still reads "ready", yet the column
    // is not listed and the message says why.
    const std::vector<Case> cases {
        {"merge off", ready({{"Name", 0}}), false, "ready", kMergeOff, builtIns},
        {"no file", CsvColumnsState {}, true, "none",
            "Attach a CSV file in the Text tab's Merge section to list its columns here.", builtIns},
        {"reading", loading, true, "loading", "Reading the CSV file…", builtIns},
        {"no header", ready({}), true, "ready", "This CSV file has no column names.", builtIns},
        {"gone", failed, true, "error", "This CSV file couldn't be read: file not found", builtIns},
        {"ready", ready({{"Name", 0}, {"City", 0}}), true, "ready", "",
            QStringList {"Name", "City"} + builtIns},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        columns(c.state, c.merge);
        EXPECT_EQ(s().fieldsState(), c.fieldsState);
        EXPECT_EQ(s().fieldsMessage(), c.message);
        EXPECT_EQ(labels(), c.labels);
    }

    // Case duplicates are listed, neither insertable, with their reason.
    columns(ready({{"Name", 2}, {"name", 2}}));
    // Keys fold case, so {{Name}} and {{name}} could not be told apart, and both columns are
    // blocked.
    const QVariantMap first = s().fieldEntries().front().toMap();
    EXPECT_EQ(first.value("section"), "csv");
    EXPECT_EQ(first.value("token"), "{{Name}}");
    EXPECT_FALSE(first.value("insertable").toBool());
    EXPECT_EQ(first.value("reason"), columnIssueMessage(ColumnIssue::CaseDuplicate));
    EXPECT_FALSE(s().fieldEntries().at(1).toMap().value("insertable").toBool());

    // The same state again is no change, but the edit tokens are rebuilt.
    edit("{{Nmae}}");
    QSignalSpy fields(&s(), &TemplateEditSession::fieldsChanged);
    host_.columns = ready({{"Name", 0}});
    s().onHostCsvColumnsChanged();
    EXPECT_EQ(fields.size(), 1);
    EXPECT_TRUE(s().editTokens().front().toMap().value("missing").toBool());
    // An identical state is compared and dropped, so the count stays at 1.
    s().onHostCsvColumnsChanged();
    EXPECT_EQ(fields.size(), 1);
}

TEST_F(FieldsTest, EditTokensMarkMissingColumnsOnlyWhenTheFileIsKnown)
{
    EXPECT_TRUE(s().editTokens().isEmpty());
    columns(ready({{"Name", 0}}));
    QSignalSpy tokens(&s(), &TemplateEditSession::editTokensChanged);
    // Four tokens in order: a column the file lacks, one that differs from "Name" in case, a
    // built-in, and one with a brace inside its own braces.
    edit("{{Nmae}} {{name}} {{sig}} {{a{b}}");
    ASSERT_GE(tokens.size(), 1);
    const QVariantList list = s().editTokens();
    ASSERT_EQ(list.size(), 4);
    const QVariantMap typo = list[0].toMap();
    EXPECT_EQ(typo.value("start").toInt(), 0);
    // The end is exclusive: the eight characters of {{Nmae}} run from 0 to 8.
    EXPECT_EQ(typo.value("end").toInt(), 8);
    EXPECT_EQ(typo.value("kind"), "column");
    EXPECT_TRUE(typo.value("missing").toBool());
    EXPECT_FALSE(list[1].toMap().value("missing").toBool()) << "keys fold case";
    EXPECT_EQ(list[2].toMap().value("kind"), "special");
    EXPECT_FALSE(list[2].toMap().value("missing").toBool());
    EXPECT_TRUE(list[3].toMap().value("nested").toBool());

    // The text is untouched here. With the merge off the column list proves nothing, so the same
    // misspelled token is no longer marked.
    columns(ready({{"Name", 0}}), false);
    EXPECT_FALSE(s().editTokens().front().toMap().value("missing").toBool()) << "merge off";
    CsvColumnsState loading;
    loading.status = CsvColumnsState::Loading;
    // The merge is back on by default, which leaves the loading state as the sole reason for not
    // marking the token.
    columns(loading);
    EXPECT_FALSE(s().editTokens().front().toMap().value("missing").toBool()) << "still reading";

    s().endTextEdit();
    EXPECT_TRUE(s().editTokens().isEmpty());
}

TEST_F(FieldsTest, InsertingFields)
{
    columns(ready({{"Name", 0}, {"Bad", 1}}));
    EXPECT_EQ(s().insertFieldToken("{{sig}}", 0, 0, false), -1) << "not editing";
    edit("Hi ");
    // The last argument tells the session that an input method is composing, and insertion is
    // refused meanwhile.
    EXPECT_EQ(s().insertFieldToken("{{sig}}", 0, 0, true), -1) << "composing";
    // "Bad" is a column of the file but not a usable one, while "nothing" on the next line is
    // neither a column nor a built-in.
    EXPECT_EQ(s().insertFieldToken("{{Bad}}", 3, 3, false), -1);
    EXPECT_EQ(s().insertFieldToken("{{nothing}}", 3, 3, false), -1);
    // The result is the caret after the new token: 3 + 7 characters of {{sig}} = 10.
    EXPECT_EQ(s().insertFieldToken("{{sig}}", 3, 3, false), 10);
    EXPECT_EQ(doc()->toPlainText(), "Hi {{sig}}");
    // Strictly inside replaces the whole field; at its edge inserts beside it.
    EXPECT_EQ(s().insertFieldToken("{{Name}}", 5, 5, false), 11);
    EXPECT_EQ(doc()->toPlainText(), "Hi {{Name}}");
    // Position 11 is the end of {{Name}}, not its inside, so the token goes beside it: 11 + 11 =
    // 22.
    EXPECT_EQ(s().insertFieldToken("{{nextrow}}", 11, 11, false), 22);
    EXPECT_EQ(doc()->toPlainText(), "Hi {{Name}}{{nextrow}}");
}

TEST_F(FieldsTest, InsertingMergeFields)
{
    columns(ready({{"Name", 0}, {" City ", 0}}));
    edit("x");
    struct Case
    {
        const char *name;
        QString before;
        int caret;
        int anchor;
        QString column, prefix, suffix;
        QString after;
    };
    // A prefix goes before the name and a suffix after it, each in double square brackets. In
    // "selection over two" the tokens span 0 to 5 and 10 to 15; the ends 2 and 12 lie inside them,
    // so the replaced range grows to 0 to 15. The last case uses a column the file lacks, which is
    // accepted because the token at the caret already names it, ignoring case.
    const std::vector<Case> cases {
        {"plain", "x", 1, 1, "Name", "", "", "x{{Name}}"},
        {"prefix", "x", 1, 1, "Name", "Dear ", "", "x{{[[Dear ]]Name}}"},
        {"suffix", "x", 1, 1, "Name", "", ",", "x{{Name[[,]]}}"},
        {"both", "x", 1, 1, "Name", "Dear ", ",", "x{{[[Dear ]]Name[[,]]}}"},
        {"row offset kept", "a{{name++2}}b", 5, 5, "Name", "", "", "a{{Name++2}}b"},
        {"over a built-in", "a{{sig}}b", 4, 4, "Name", "", "", "a{{Name}}b"},
        {"selection over two", "{{a}} and {{b}}", 2, 12, "Name", "", "", "{{Name}}"},
        {"blanks untrimmed", "x", 1, 1, " City ", "", "", "x{{ City }}"},
        {"own column though missing", "{{First++1}}", 3, 3, "first", "Dear ", "", "{{[[Dear ]]first++1}}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the text within the same pass, so no case builds on the result of the one before.
        doc()->setPlainText(c.before);
        const int caret = s().insertMergeField(c.column, c.prefix, c.suffix, c.caret, c.anchor, false);
        EXPECT_EQ(doc()->toPlainText(), c.after);
        EXPECT_GE(caret, 0);
    }

    struct Refusal
    {
        const char *name;
        QString column, prefix, suffix;
        bool composing;
    };
    // Single brackets and line breaks are refused in a prefix or suffix. In the last case the
    // token would be {{Na}}me}}, which closes at the first pair of braces and would not give the
    // name back.
    const std::vector<Refusal> refusals {
        {"bracket", "Name", "[", "", false},
        {"line break", "Name", "", "a\nb", false},
        {"composing", "Name", "", "", true},
        {"unknown column", "Surname", "", "", false},
        {"empty column", "", "", "", false},
        {"would not read back", "Na}}me", "", "", false},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        doc()->setPlainText("x");
        EXPECT_EQ(s().insertMergeField(r.column, r.prefix, r.suffix, 1, 1, r.composing), -1);
        EXPECT_EQ(doc()->toPlainText(), "x");
    }
}

TEST_F(FieldsTest, TokenAtRangesAndRects)
{
    EXPECT_TRUE(s().fieldTokenAt(1, 1).isEmpty());
    edit("ab {{[[Dear ]]Name++1[[,]]}} cd");
    // The token spans 3 to 28, so 6 is strictly inside it, while 3 is its edge and finds nothing.
    const QVariantMap token = s().fieldTokenAt(6, 6);
    EXPECT_EQ(token.value("kind"), "column");
    EXPECT_EQ(token.value("column"), "Name");
    EXPECT_EQ(token.value("prefix"), "Dear ");
    EXPECT_EQ(token.value("suffix"), ",");
    EXPECT_EQ(token.value("rowOffset").toInt(), 1);
    EXPECT_TRUE(s().fieldTokenAt(3, 3).isEmpty()) << "at the edge";

    EXPECT_EQ(s().plainTextRange(0, 2), "ab");
    // An end past the text is cut to its length, here 31, but a negative start gives an empty
    // result instead of being cut to 0.
    EXPECT_EQ(s().plainTextRange(29, 99), "cd");
    EXPECT_TRUE(s().plainTextRange(2, 2).isEmpty());
    EXPECT_TRUE(s().plainTextRange(-1, 2).isEmpty());

    // In native mode the rectangles come from the TextEdit's own layout.
    s().strokeEdit()->setForcedReasonsForTest(StrokeEditController::Slow);
    EXPECT_TRUE(s().rangeRects(2, 2).isEmpty());
    const QVariantList rects = s().rangeRects(0, 2);
    ASSERT_EQ(rects.size(), 1);
    EXPECT_GT(rects.front().toRectF().width(), 0.0);

    // While the document reports its change, its layout is not settled.
    QVariantList during {QRectF()};
    QObject::connect(&s(), &TemplateEditSession::editTokensChanged, [&] { during = s().rangeRects(0, 2); });
    type(0, "{{x}}");
    EXPECT_TRUE(during.isEmpty());

    s().endTextEdit();
    EXPECT_TRUE(s().plainTextRange(0, 2).isEmpty());
}

TEST_F(FieldsTest, SavingWhileTypingWritesTheTypedTextAndPushesNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(s().beginTextEdit(QStringLiteral("rv-tb-1"), quickDocument_, 1.0));
    type(5, " typed so far");
    const QString path = folder.filePath("x-template.svg");
    // The save takes the live text without ending the pass: the box is still in edit afterwards
    // and there is no undo step.
    ASSERT_TRUE(s().saveTemplateSnapshot(path));
    EXPECT_TRUE(rv::test::readFileBytes(path).contains("Hello typed so far"));
    EXPECT_EQ(s().editingBoxId(), "rv-tb-1");
    EXPECT_FALSE(s().canUndo());
}
