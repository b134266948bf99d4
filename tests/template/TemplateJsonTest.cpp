/*
 * Writes template models to JSON, reads them back, and pins the exact error texts of the reader.
 * fullModel() supplies a model with its optional parts filled in, and expectSameModel() compares
 * what comes back without tolerance. For failures, readError() lets a callback, often one built by
 * setNested(), edit the parsed JSON before it is read. The reader sanitizes markup again, so a
 * model meant to come back unchanged must hold object markup that has already been sanitized.
 */
#include "template/TemplateJson.h"
#include "template/MarkupSanitizer.h"
#include "template/ModelEquivalence.h"

#include "SanitizerTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

using namespace rv::tmpl;

namespace {

// Gives object markup in the form the sanitizer leaves it, with ids prefixed by the object's id.
// Raw markup would come back changed from the reader and fail the exact comparison.
std::string sanitized(const std::string &markup, const std::string &id)
{
    return sanitizeComposedObject(markup, id, 10, 10, ForeignIdPolicy::Reprefix, kObjectMarkupLimits).markup;
}

TemplateModel fullModel()
{
    TemplateModel model;
    model.docId = "doc-1";
    // This is 2^64 - 1, the largest 64-bit revision. A JSON number read as a double could not hold
    // it exactly, which is why the revision travels as a string.
    model.revision = 18446744073709551615ull;
    // A third has no finite decimal form, so the last margin comes back equal only if the writer
    // puts out enough digits.
    model.page = {215.9, 279.4, 10, 12.5, 0, 1.0 / 3.0};
    // The single quotes must survive, because the JSON texts are compared later. Background markup
    // with nothing to remove thus has to come back byte for byte, not printed anew with double
    // quotes. The placement is a quarter turn, which raises the schema version to 3.
    model.background = Background {"<svg xmlns='http://www.w3.org/2000/svg'><rect/></svg>", {"a", "b"},
        {{"x", "rv-bg-x"}}, {0, 1, -1, 0, 150, 10}};
    TextBox box;
    box.id = "rv-tb-1";
    box.rect = {20, 20, 60, 30};
    box.quarterTurns = 1;
    box.overflow = Overflow::Allow;
    box.penColor = "#00ff00";
    // Covers text that is easy to damage: non-ASCII letters, a CR LF pair, an empty font family
    // and a paragraph without spans.
    box.paragraphs
        = {{Align::Center, 1.5, {{"Grüße\r\n", "EMSAllure", 12}, {"x", "", 9.5}}}, {Align::Right, 1, {}}};
    model.boxes = {box};
    SvgObject object;
    object.id = "rv-obj-1";
    object.markup = sanitized("<rect id='r' width='5' height='5'/>", "rv-obj-1");
    object.nativeW = 10;
    object.nativeH = 10;
    object.rect = {100, 200, 20, 20};
    object.onePenColor = "#123456";
    model.objects = {object};
    model.sourcePlatform = "mac";
    return model;
}

// Compares the models with zero tolerance, then their revisions, then their JSON.
void expectSameModel(const TemplateModel &a, const TemplateModel &b)
{
    EXPECT_TRUE(modelsEquivalent(a, b, 0, 0));
    EXPECT_EQ(a.revision, b.revision);
    // Equal texts also mean equal gap ratios to the last bit.
    EXPECT_EQ(templateModelToJson(a), templateModelToJson(b));
}

TEST(TemplateJson, EmptyModelWritesTheRequiredKeysOnly)
{
    const std::string json = templateModelToJson({});
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    // QJsonObject returns its keys sorted, so this proves which keys exist but not the order in
    // which they were written. Background and sourcePlatform are left out when unset.
    EXPECT_EQ(root.keys(), QStringList({"boxes", "docId", "objects", "page", "revision", "schemaVersion"}));
    EXPECT_EQ(root.value("revision").toString(), "0");
    EXPECT_TRUE(root.value("boxes").toArray().isEmpty());
    // The line break straight after the 1, with no comma, shows that schemaVersion is the last key
    // of the root.
    EXPECT_NE(json.find("\"schemaVersion\": 1\n"), std::string::npos) << json;
    EXPECT_NE(json.find("\n    \"page\": {\n"), std::string::npos) << "indented";
    // The marker shows whether the reader touched the error: a failure replaces it, while the
    // successful read below leaves it as it was.
    std::string error = "untouched";
    const std::optional<TemplateModel> back = templateModelFromJson(json, &error);
    EXPECT_FALSE(back) << "a zero page is no valid template";
    EXPECT_EQ(error, "Invalid template: page size is not a positive finite number");

    TemplateModel paged;
    // A positive size with zero margins is enough for the reader; the writer also accepted the
    // zero page above.
    paged.page = {210, 297, 0, 0, 0, 0};
    error = "untouched";
    const std::optional<TemplateModel> read = templateModelFromJson(templateModelToJson(paged), &error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(error, "untouched");
    expectSameModel(*read, paged);
}

TEST(TemplateJson, FullModelRoundTripsWithSortedKeys)
{
    const TemplateModel model = fullModel();
    const std::string json = templateModelToJson(model);
    // The keys are listed in alphabetical order, and each must turn up further on in the text than
    // the one before.
    const std::vector<std::string> keys {"\"background\"", "\"boxes\"", "\"docId\"", "\"objects\"",
        "\"page\"", "\"revision\"", "\"schemaVersion\"", "\"sourcePlatform\""};
    std::size_t previous = 0;
    for (const std::string &key : keys) {
        // The line break and exactly four spaces match keys at the root level, so a nested key of
        // the same name cannot be found by mistake.
        const std::size_t at = json.find("\n    " + key);
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, previous) << key;
        previous = at;
    }
    EXPECT_NE(json.find("\"revision\": \"18446744073709551615\""), std::string::npos);
    EXPECT_NE(json.find("\"schemaVersion\": 3"), std::string::npos);
    EXPECT_NE(json.find("\"quarterTurns\": 1"), std::string::npos);
    std::string error;
    const std::optional<TemplateModel> back = templateModelFromJson(json, &error);
    ASSERT_TRUE(back) << error;
    expectSameModel(*back, model);

    // A file written and read back gives the same model.
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "rv-template-json-test.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read. Binary mode keeps line ends as written.
    std::ofstream(path, std::ios::binary) << json;
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    // The reading stream was also a temporary and is closed by now; some platforms refuse to
    // remove a file that is still open.
    std::filesystem::remove(path);
    const std::optional<TemplateModel> fromFile = templateModelFromJson(text.str());
    ASSERT_TRUE(fromFile);
    expectSameModel(*fromFile, model);
}

TEST(TemplateJson, SchemaVersionFollowsTheModel)
{
    TemplateModel model = fullModel();
    // Takes out the two features that raise the version. The turned object alone still gives 1, a
    // turned box gives 2, and a placement other than identity gives 3 even with the box still
    // turned, so the highest need decides.
    model.background->placement = {};
    model.boxes[0].quarterTurns = 0;
    model.objects[0].quarterTurns = 1;
    const std::string one = templateModelToJson(model);
    EXPECT_NE(one.find("\"schemaVersion\": 1"), std::string::npos);
    EXPECT_EQ(one.find("placement"), std::string::npos);
    // An identity placement is not written at all, and a missing one must read as identity.
    EXPECT_EQ(templateModelFromJson(one)->background->placement, Affine {});
    model.boxes[0].quarterTurns = 1;
    EXPECT_NE(templateModelToJson(model).find("\"schemaVersion\": 2"), std::string::npos);
    model.background->placement.e = 10;
    EXPECT_NE(templateModelToJson(model).find("\"schemaVersion\": 3"), std::string::npos);
}

// A background read from JSON passes the sanitizer like every object.
TEST(TemplateJson, BackgroundsComeInClean)
{
    TemplateModel model = fullModel();
    // The raw fixture goes straight into the model without passing the sanitizer, so the markup
    // has to be clean by the time it has been written and read.
    model.background->svgBytes = sanitizertest::readFixture("hostile.svg");
    std::string error;
    const std::optional<TemplateModel> back = templateModelFromJson(templateModelToJson(model), &error);
    ASSERT_TRUE(back) << error;
    ASSERT_TRUE(back->background);
    sanitizertest::expectNoHostileLeftovers(back->background->svgBytes);
    // The mask must survive under its own id. Without this check, a reader that emptied every
    // background would pass too.
    EXPECT_NE(back->background->svgBytes.find("<mask id=\"m\">"), std::string::npos);
}

// The full model's JSON with one change, read back: the error, or "" when it reads.
std::string readError(const std::function<void(QJsonObject &)> &change)
{
    // Starts from JSON that reads without error, so a message can come only from the change made
    // by the callback.
    QJsonObject root
        = QJsonDocument::fromJson(QByteArray::fromStdString(templateModelToJson(fullModel()))).object();
    change(root);
    std::string error;
    const std::optional<TemplateModel> model
        = templateModelFromJson(QJsonDocument(root).toJson().toStdString(), &error);
    // The reader must return a model exactly when it leaves the error empty; a failure without a
    // message or a message beside a model would break this.
    EXPECT_EQ(model.has_value(), error.empty());
    return error;
}

// Changes one member of a nested object: root[first][index][second] = value,
// or root[first][second] when index is negative.
std::function<void(QJsonObject &)> setNested(QString first, int index, QString second, QJsonValue value)
{
    // Works on a copy and returns it. An undefined value stands for "remove the key", which lets
    // one helper cover both missing members and wrong ones.
    const auto put = [second, value](QJsonObject inner) {
        if (value.isUndefined())
            inner.remove(second);
        else
            inner.insert(second, value);
        return inner;
    };
    // Captures by copy because the returned function runs after setNested() has returned and its
    // parameters are gone.
    return [=](QJsonObject &root) {
        if (index < 0) {
            root.insert(first, put(root.value(first).toObject()));
            return;
        }
        // Qt's JSON containers are values: toArray() and toObject() give copies. The changed
        // object must therefore go back into the array and the array back into the root, or the
        // edit would be lost.
        QJsonArray array = root.value(first).toArray();
        array.replace(index, put(array.at(index).toObject()));
        root.insert(first, array);
    };
}

TEST(TemplateJson, ReaderMessages)
{
    // Passed to setNested() to test what happens when a member is absent.
    const QJsonValue undefined(QJsonValue::Undefined);
    struct Case
    {
        const char *what;
        std::function<void(QJsonObject &)> change;
        std::string message;
    };
    // Starts with the quote that closes the key's name, so the rows below end their own part right
    // after the name.
    const std::string wrongType = "' is missing or has the wrong type";
    // The rows change one thing each. Version 2.0 passes because JSON has no separate integer
    // type, while 1.5 is refused. The revision 18446744073709551616 is 2^64, one more than fits. A
    // box may lack quarterTurns, but an object may not. Names such as "Shrink" and "centre" must
    // match exactly, and their messages, like the one for a newer version, lack the "Invalid
    // template: " start.
    const Case cases[] = {
        {"as written", [](QJsonObject &) {}, ""},
        {"version 2.0", [](QJsonObject &r) { r.insert("schemaVersion", 2.0); }, ""},
        {"version 0", [](QJsonObject &r) { r.insert("schemaVersion", 0); },
            "Invalid template: schemaVersion must be a positive integer"},
        {"version 1.5", [](QJsonObject &r) { r.insert("schemaVersion", 1.5); },
            "Invalid template: schemaVersion must be a positive integer"},
        {"version text", [](QJsonObject &r) { r.insert("schemaVersion", "1"); },
            "Invalid template: template 'schemaVersion" + wrongType},
        {"version 4", [](QJsonObject &r) { r.insert("schemaVersion", 4); },
            "Template schema version 4 is newer than supported version 3"},
        {"numeric revision", [](QJsonObject &r) { r.insert("revision", 5); },
            "Invalid template: template 'revision" + wrongType},
        {"letters", [](QJsonObject &r) { r.insert("revision", "abc"); },
            "Invalid template: revision is not a number"},
        {"above 64 bits", [](QJsonObject &r) { r.insert("revision", "18446744073709551616"); },
            "Invalid template: revision is not a number"},
        {"no docId", [](QJsonObject &r) { r.remove("docId"); },
            "Invalid template: template 'docId" + wrongType},
        {"page width 0", setNested("page", -1, "widthMm", 0),
            "Invalid template: page size is not a positive finite number"},
        {"page margin text", setNested("page", -1, "marginB", "1"),
            "Invalid template: page 'marginB" + wrongType},
        {"background array", [](QJsonObject &r) { r.insert("background", QJsonArray()); },
            "Invalid template: background is not an object"},
        {"lifted number", setNested("background", -1, "liftedIds", QJsonArray {1}),
            "Invalid template: background liftedIds entry is not a string"},
        {"renamed number", setNested("background", -1, "renamedIds", QJsonObject {{"a", 1}}),
            "Invalid template: background renamedIds value is not a string"},
        {"five placement numbers", setNested("background", -1, "placement", QJsonArray {1, 0, 0, 1, 0}),
            "Invalid template: background placement is not an array of six numbers"},
        {"placement with a string", setNested("background", -1, "placement", QJsonArray {1, 0, 0, 1, 0, "0"}),
            "Invalid template: background placement is not an array of six numbers"},
        {"no svgBytes", setNested("background", -1, "svgBytes", undefined),
            "Invalid template: background 'svgBytes" + wrongType},
        {"background not svg", setNested("background", -1, "svgBytes", "<html/>"),
            "Invalid template: background markup failed sanitizing: root element is not <svg>"},
        {"box not an object", [](QJsonObject &r) { r.insert("boxes", QJsonArray {1}); },
            "Invalid template: box entry is not an object"},
        {"Shrink", setNested("boxes", 0, "overflow", "Shrink"), "Unknown overflow 'Shrink'"},
        {"box without turns", setNested("boxes", 0, "quarterTurns", undefined), ""},
        {"box turns 4", setNested("boxes", 0, "quarterTurns", 4),
            "Invalid template: box quarterTurns is not an integer in 0..3"},
        {"box turns 1.5", setNested("boxes", 0, "quarterTurns", 1.5),
            "Invalid template: box quarterTurns is not an integer in 0..3"},
        {"box without rect", setNested("boxes", 0, "rect", undefined),
            "Invalid template: box 'rect" + wrongType},
        {"rect without h", setNested("boxes", 0, "rect", QJsonObject {{"x", 1}, {"y", 1}, {"w", 1}}),
            "Invalid template: rect 'h" + wrongType},
        {"centre",
            setNested("boxes", 0, "paragraphs",
                QJsonArray {
                    QJsonObject {{"align", "centre"}, {"gapBeforeRatio", 1}, {"spans", QJsonArray()}}}),
            "Unknown align 'centre'"},
        {"paragraph not an object", setNested("boxes", 0, "paragraphs", QJsonArray {"p"}),
            "Invalid template: paragraph entry is not an object"},
        {"span not an object",
            setNested("boxes", 0, "paragraphs",
                QJsonArray {
                    QJsonObject {{"align", "left"}, {"gapBeforeRatio", 1}, {"spans", QJsonArray {true}}}}),
            "Invalid template: span entry is not an object"},
        {"span without size",
            setNested("boxes", 0, "paragraphs",
                QJsonArray {QJsonObject {{"align", "left"}, {"gapBeforeRatio", 1},
                    {"spans", QJsonArray {QJsonObject {{"text", "a"}, {"fontFamily", "b"}}}}}}),
            "Invalid template: span 'fontSizePt" + wrongType},
        {"object without turns", setNested("objects", 0, "quarterTurns", undefined),
            "Invalid template: object 'quarterTurns" + wrongType},
        {"object turns -1", setNested("objects", 0, "quarterTurns", -1),
            "Invalid template: object quarterTurns is not an integer in 0..3"},
        {"object without rect", setNested("objects", 0, "rect", undefined),
            "Invalid template: object 'rect" + wrongType},
        {"one-pen number", setNested("objects", 0, "onePenColor", 1),
            "Invalid template: onePenColor is not a string"},
        {"source number", [](QJsonObject &r) { r.insert("sourcePlatform", 1); },
            "Invalid template: sourcePlatform is not a string"},
        {"unknown keys ignored", [](QJsonObject &r) { r.insert("future", 1); }, ""},
        {"foreign markup", setNested("objects", 0, "markup", "<image/>"),
            "Invalid template: object 'rv-obj-1' markup failed sanitizing: "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readError(c.change), c.message) << c.what;
}

TEST(TemplateJson, BrokenDocuments)
{
    const std::string json = templateModelToJson(fullModel());
    std::string error = "kept";
    // Half of the text leaves brackets open, so the JSON parser itself fails rather than the
    // checks on the template.
    EXPECT_FALSE(templateModelFromJson(json.substr(0, json.size() / 2), &error));
    // rfind with position 0 tests for a prefix. The rest is the parser's own wording, so the next
    // line checks only that there is some.
    EXPECT_EQ(error.rfind("Invalid JSON: ", 0), 0u) << error;
    EXPECT_GT(error.size(), std::string("Invalid JSON: ").size());
    EXPECT_FALSE(templateModelFromJson("[]", &error));
    EXPECT_EQ(error, "Invalid template: root is not an object");
    // The error pointer may be null even when reading fails.
    EXPECT_FALSE(templateModelFromJson("", nullptr));
}

TEST(TemplateJson, ReadMarkupIsSanitized)
{
    TemplateModel model = fullModel();
    model.objects[0].markup = "<script/><rect id='a' onclick='x()'/>";
    const std::optional<TemplateModel> back = templateModelFromJson(templateModelToJson(model));
    ASSERT_TRUE(back);
    // The script element and the onclick attribute are gone, and id "a" has gained the object's id
    // in front, which keeps ids of different objects apart.
    EXPECT_EQ(back->objects[0].markup, "<rect id=\"rv-obj-1-a\"/>");
}

TEST(TemplateJson, NamesAndSmallHelpers)
{
    // Names are matched in lower case only. An unknown one gives an empty optional, and the caller
    // makes the message.
    EXPECT_EQ(overflowFromName("allow"), Overflow::Allow);
    EXPECT_EQ(overflowFromName("shrink"), Overflow::Shrink);
    EXPECT_FALSE(overflowFromName("Allow"));
    EXPECT_EQ(alignFromName("center"), Align::Center);
    EXPECT_FALSE(alignFromName("centre"));
    EXPECT_EQ(jsonStringValue(QJsonValue("Grüße")), "Grüße");
    // A value that is not a string gives an empty string, so callers that must tell the two apart
    // have to check the type first.
    EXPECT_EQ(jsonStringValue(QJsonValue(1)), "");
    const QJsonObject rect = rectToJson({1, 2, 3, 4});
    EXPECT_EQ(rect, (QJsonObject {{"x", 1}, {"y", 2}, {"w", 3}, {"h", 4}}));
    RectMm read;
    // rectFromJson takes the enclosing object and looks up "rect" in it. A null error pointer is
    // accepted here as well.
    EXPECT_TRUE(rectFromJson(nullptr, QJsonObject {{"rect", rect}}, "box", read));
    EXPECT_EQ(read.h, 4);
}

// Generated valid models with sanitized markup come back exactly.
TEST(TemplateJson, GeneratedModelsRoundTrip)
{
    // The fixed seed repeats the same models on the next run, so a failing round can be
    // reproduced.
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> coordinate(-500, 500);
    // The lower bound stays above zero because a page of size zero is refused when read.
    std::uniform_real_distribution<double> size(0.001, 400);
    // Gives 0 to n - 1, so pick(2) serves as a coin toss; n must be positive because it is the
    // divisor.
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char *texts[] = {"", "Hello", "Zeile\r\nzwei", "{{name}}", "\"quoted\" & <tagged>", "Grüße 日本"};
    const char *markups[]
        = {"<path d='M0 0 L10 10'/>", "<g id='a'><rect fill='url(#a)'/></g>", "text<circle r='2'/>"};
    // The line break, the entities and the comment in the last one show whether the reader keeps
    // harmless background markup exactly.
    const char *backgrounds[] = {"", "<svg xmlns='http://www.w3.org/2000/svg'/>",
        "<svg>\n <text x='1'>Grüße &amp; 日本</text><!-- kept --></svg>"};
    for (int round = 0; round < 200; ++round) {
        TemplateModel model;
        model.docId = "doc-" + std::to_string(random());
        model.revision = random();
        // The last margin is negative zero, which must lead to the same JSON text before and after
        // the trip.
        model.page = {size(random), size(random), size(random) / 10, 0, size(random) / 10, -0.0};
        if (pick(2))
            model.sourcePlatform = texts[pick(6)];
        if (pick(2)) {
            const int turns = pick(4);
            const double scale = size(random);
            // c and s are the exact cosine and sine of a quarter turn. With turns 1 and scale 2
            // the matrix starts 0, 2, -2, 0; std::cos would leave a tiny remainder in place of the
            // zeros.
            const double c = turns == 0 ? 1 : turns == 2 ? -1 : 0;
            const double s = turns == 1 ? 1 : turns == 3 ? -1 : 0;
            model.background = Background {backgrounds[pick(3)], {texts[pick(6)]}, {{texts[pick(6)], "x"}},
                {c * scale, s * scale, -s * scale, c * scale, coordinate(random), coordinate(random)}};
        }
        // Counts down to 1, so the ids within one model differ.
        for (int b = pick(4); b > 0; --b) {
            TextBox box;
            box.id = "rv-tb-" + std::to_string(b);
            box.rect = {coordinate(random), coordinate(random), size(random), size(random)};
            box.quarterTurns = pick(4);
            box.overflow = pick(2) ? Overflow::Allow : Overflow::Shrink;
            box.penColor = pick(2) ? "#A1b2C3" : "#000000";
            for (int p = pick(3); p > 0; --p) {
                // At most 4 is added to 1.0, so the gap ratio stays between 1 and 5.
                Paragraph paragraph {static_cast<Align>(pick(3)), 1.0 + size(random) / 100, {}};
                for (int s = pick(3); s > 0; --s)
                    paragraph.spans.push_back({texts[pick(6)], pick(2) ? "EMSAllure" : "", size(random)});
                box.paragraphs.push_back(paragraph);
            }
            model.boxes.push_back(box);
        }
        for (int o = pick(3); o > 0; --o) {
            SvgObject object;
            object.id = "rv-obj-" + std::to_string(o);
            object.nativeW = size(random);
            object.nativeH = size(random);
            // The id and native size must be the ones stored in the object. The reader sanitizes a
            // second time, and the exact comparison holds only if that second pass changes
            // nothing.
            object.markup = sanitizeComposedObject(markups[pick(3)], object.id, object.nativeW,
                object.nativeH, ForeignIdPolicy::Reprefix, kObjectMarkupLimits)
                                .markup;
            object.rect = {coordinate(random), coordinate(random), size(random), size(random)};
            object.quarterTurns = pick(4);
            if (pick(2))
                object.onePenColor = "#00aa00";
            model.objects.push_back(object);
        }
        std::string error;
        const std::optional<TemplateModel> back = templateModelFromJson(templateModelToJson(model), &error);
        ASSERT_TRUE(back) << error;
        expectSameModel(*back, model);
    }
}

}  // namespace
