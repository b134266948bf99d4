/*
 * Writes a template model as JSON and reads it back, and offers the field, rectangle and name
 * helpers to callers. Writing goes through one function per model type and tests nothing. Reading
 * mirrors that shape, but each step checks presence and type before it converts, and throws
 * ReadError at the first problem; templateModelFromJson catches it and turns it into the returned
 * message. The assembled model must then pass validateTemplateModel before a caller gets it.
 */
#include "template/TemplateJson.h"

#include "template/TemplateValidation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QString>

#include <cmath>

namespace rv::tmpl {

namespace {

// The upper limit for reading. requiredSchemaVersion can return up to 3, so both must rise
// together, or this code would refuse its own output.
constexpr int kNewestSchemaVersion = 3;

QString qText(const std::string &text)
{
    return QString::fromStdString(text);
}

// The reader's failures: the first one ends the read with its message.
struct ReadError
{
    std::string message;
};

// Turns the true or false of requireJsonField into a throw, so the readers can list their required
// fields one after another without testing each result.
void require(const QJsonObject &object, const char *key, QJsonValue::Type type, const char *context)
{
    std::string message;
    if (!requireJsonField(&message, object, key, type, context))
        throw ReadError {std::move(message)};
}

void check(bool condition, const char *message)
{
    if (!condition)
        throw ReadError {message};
}

// Accepts 0, 1, 2 and 3 and refuses 2.5, because its floor is 2; NaN fails the range comparisons.
// The range test also keeps the later cast to a 32-bit integer well defined.
bool isWholeTurn(double value)
{
    return value >= 0.0 && value <= 3.0 && std::floor(value) == value;
}

QJsonObject pageToJson(const Page &page)
{
    return {{"widthMm", page.widthMm}, {"heightMm", page.heightMm}, {"marginL", page.marginL},
        {"marginT", page.marginT}, {"marginR", page.marginR}, {"marginB", page.marginB}};
}

QJsonObject backgroundToJson(const Background &background)
{
    QJsonArray lifted;
    for (const std::string &id : background.liftedIds)
        lifted.append(qText(id));
    QJsonObject renamed;
    for (const auto &[from, to] : background.renamedIds)
        renamed.insert(qText(from), qText(to));
    QJsonObject json {
        {"svgBytes", qText(background.svgBytes)}, {"liftedIds", lifted}, {"renamedIds", renamed}};
    // Left out for an identity placement. requiredSchemaVersion makes the same test, so the key
    // appears exactly in files marked version 3, and the two tests must stay alike.
    if (!background.placement.isIdentity(kIdentityPlacement)) {
        const Affine &m = background.placement;
        json.insert("placement", QJsonArray {m.a, m.b, m.c, m.d, m.e, m.f});
    }
    return json;
}

QJsonObject boxToJson(const TextBox &box)
{
    QJsonArray paragraphs;
    for (const Paragraph &paragraph : box.paragraphs) {
        QJsonArray spans;
        for (const Span &span : paragraph.spans)
            spans.append(QJsonObject {{"text", qText(span.text)}, {"fontFamily", qText(span.fontFamily)},
                {"fontSizePt", span.fontSizePt}});
        paragraphs.append(QJsonObject {{"align", alignName(paragraph.align)},
            {"gapBeforeRatio", paragraph.gapBeforeRatio}, {"spans", spans}});
    }
    return {{"id", qText(box.id)}, {"rect", rectToJson(box.rect)}, {"overflow", overflowName(box.overflow)},
        {"penColor", qText(box.penColor)}, {"quarterTurns", static_cast<int>(box.quarterTurns)},
        {"paragraphs", paragraphs}};
}

QJsonObject objectToJson(const SvgObject &object)
{
    QJsonObject json {{"id", qText(object.id)}, {"markup", qText(object.markup)}, {"nativeW", object.nativeW},
        {"nativeH", object.nativeH}, {"rect", rectToJson(object.rect)},
        {"quarterTurns", static_cast<int>(object.quarterTurns)}};
    if (object.onePenColor)
        json.insert("onePenColor", qText(*object.onePenColor));
    return json;
}

// JSON numbers arrive as doubles, hence the floor test: 2 passes, 2.5 and 0 fail as malformed, and
// 4 gets the message about a newer version. The number is not handed on; the readers go by which
// optional keys are present.
void readSchemaVersion(const QJsonObject &root)
{
    require(root, "schemaVersion", QJsonValue::Double, "template");
    const double version = root.value("schemaVersion").toDouble();
    check(version >= 1.0 && std::floor(version) == version,
        "Invalid template: schemaVersion must be a positive integer");
    if (version > kNewestSchemaVersion) {
        throw ReadError {QStringLiteral("Template schema version %1 is newer than supported version %2")
                             .arg(version)
                             .arg(kNewestSchemaVersion)
                             .toStdString()};
    }
}

Page readPage(const QJsonObject &json)
{
    Page page;
    const std::pair<const char *, double *> fields[]
        = {{"widthMm", &page.widthMm}, {"heightMm", &page.heightMm}, {"marginL", &page.marginL},
            {"marginT", &page.marginT}, {"marginR", &page.marginR}, {"marginB", &page.marginB}};
    for (const auto &[key, field] : fields) {
        require(json, key, QJsonValue::Double, "page");
        *field = json.value(key).toDouble();
    }
    return page;
}

// The required fields are checked for their container type first; their entries are checked one by
// one as they are copied, since a JSON array or object can mix types.
Background readBackground(const QJsonValue &value)
{
    check(value.isObject(), "Invalid template: background is not an object");
    const QJsonObject json = value.toObject();
    require(json, "svgBytes", QJsonValue::String, "background");
    require(json, "liftedIds", QJsonValue::Array, "background");
    require(json, "renamedIds", QJsonValue::Object, "background");
    Background background;
    background.svgBytes = jsonStringValue(json.value("svgBytes"));
    for (const QJsonValue &id : json.value("liftedIds").toArray()) {
        check(id.isString(), "Invalid template: background liftedIds entry is not a string");
        background.liftedIds.push_back(jsonStringValue(id));
    }
    const QJsonObject renamed = json.value("renamedIds").toObject();
    for (auto entry = renamed.begin(); entry != renamed.end(); ++entry) {
        check(entry.value().isString(), "Invalid template: background renamedIds value is not a string");
        background.renamedIds[entry.key().toStdString()] = jsonStringValue(entry.value());
    }
    // Optional: without the key the default placement of Background stays. When present, it must
    // hold six finite numbers in the order a to f that backgroundToJson writes.
    if (json.contains("placement")) {
        const char *message = "Invalid template: background placement is not an array of six numbers";
        const QJsonValue placement = json.value("placement");
        check(placement.isArray() && placement.toArray().size() == 6, message);
        double numbers[6];
        for (int i = 0; i < 6; ++i) {
            const QJsonValue number = placement.toArray().at(i);
            check(number.isDouble() && std::isfinite(number.toDouble()), message);
            numbers[i] = number.toDouble();
        }
        background.placement = {numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
    }
    return background;
}

Span readSpan(const QJsonValue &value)
{
    check(value.isObject(), "Invalid template: span entry is not an object");
    const QJsonObject json = value.toObject();
    require(json, "text", QJsonValue::String, "span");
    require(json, "fontFamily", QJsonValue::String, "span");
    require(json, "fontSizePt", QJsonValue::Double, "span");
    // The values follow the field order of Span. Reordering that struct could swap text and family
    // unnoticed, as both are strings.
    return {jsonStringValue(json.value("text")), jsonStringValue(json.value("fontFamily")),
        json.value("fontSizePt").toDouble()};
}

Paragraph readParagraph(const QJsonValue &value)
{
    check(value.isObject(), "Invalid template: paragraph entry is not an object");
    const QJsonObject json = value.toObject();
    require(json, "align", QJsonValue::String, "paragraph");
    require(json, "gapBeforeRatio", QJsonValue::Double, "paragraph");
    require(json, "spans", QJsonValue::Array, "paragraph");
    Paragraph paragraph;
    const std::string align = jsonStringValue(json.value("align"));
    // A name outside the known three is an error here, not a silent Left, and the message quotes
    // the text that was read.
    const std::optional<Align> known = alignFromName(align);
    if (!known)
        throw ReadError {"Unknown align '" + align + "'"};
    paragraph.align = *known;
    paragraph.gapBeforeRatio = json.value("gapBeforeRatio").toDouble();
    for (const QJsonValue &span : json.value("spans").toArray())
        paragraph.spans.push_back(readSpan(span));
    return paragraph;
}

void readRect(const QJsonObject &json, const char *context, RectMm &rect)
{
    std::string message;
    if (!rectFromJson(&message, json, context, rect))
        throw ReadError {std::move(message)};
}

TextBox readBox(const QJsonValue &value)
{
    check(value.isObject(), "Invalid template: box entry is not an object");
    const QJsonObject json = value.toObject();
    require(json, "id", QJsonValue::String, "box");
    require(json, "overflow", QJsonValue::String, "box");
    require(json, "penColor", QJsonValue::String, "box");
    require(json, "paragraphs", QJsonValue::Array, "box");
    TextBox box;
    readRect(json, "box", box.rect);
    box.id = jsonStringValue(json.value("id"));
    const std::string overflow = jsonStringValue(json.value("overflow"));
    const std::optional<Overflow> known = overflowFromName(overflow);
    if (!known)
        throw ReadError {"Unknown overflow '" + overflow + "'"};
    box.overflow = *known;
    box.penColor = jsonStringValue(json.value("penColor"));
    // Optional for a box, where absence leaves 0 turns. Since the key need not exist, the type
    // test that require does elsewhere is done by hand.
    if (json.contains("quarterTurns")) {
        const QJsonValue turns = json.value("quarterTurns");
        check(turns.isDouble() && isWholeTurn(turns.toDouble()),
            "Invalid template: box quarterTurns is not an integer in 0..3");
        box.quarterTurns = static_cast<std::int32_t>(turns.toDouble());
    }
    for (const QJsonValue &paragraph : json.value("paragraphs").toArray())
        box.paragraphs.push_back(readParagraph(paragraph));
    return box;
}

SvgObject readObject(const QJsonValue &value)
{
    check(value.isObject(), "Invalid template: object entry is not an object");
    const QJsonObject json = value.toObject();
    require(json, "id", QJsonValue::String, "object");
    require(json, "markup", QJsonValue::String, "object");
    require(json, "nativeW", QJsonValue::Double, "object");
    require(json, "nativeH", QJsonValue::Double, "object");
    require(json, "quarterTurns", QJsonValue::Double, "object");
    SvgObject object;
    readRect(json, "object", object.rect);
    object.id = jsonStringValue(json.value("id"));
    object.markup = jsonStringValue(json.value("markup"));
    object.nativeW = json.value("nativeW").toDouble();
    object.nativeH = json.value("nativeH").toDouble();
    // Required for an object, unlike for a box, so require has already proved it is a number and
    // the range remains to be tested.
    const double turns = json.value("quarterTurns").toDouble();
    check(isWholeTurn(turns), "Invalid template: object quarterTurns is not an integer in 0..3");
    object.quarterTurns = static_cast<std::int32_t>(turns);
    if (json.contains("onePenColor")) {
        check(json.value("onePenColor").isString(), "Invalid template: onePenColor is not a string");
        object.onePenColor = jsonStringValue(json.value("onePenColor"));
    }
    return object;
}

// Goes from the outside in: syntax, root type, version, top-level fields, then the nested items.
// The version is read before the other fields so that a newer file is reported as newer rather
// than as one with a missing field.
TemplateModel readModel(const std::string &bytes)
{
    QJsonParseError parseError;
    // fromRawData wraps the bytes without copying them, so they must stay alive and unchanged
    // during the parse; the caller's string does that.
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw ReadError {"Invalid JSON: " + parseError.errorString().toStdString()};
    check(document.isObject(), "Invalid template: root is not an object");
    const QJsonObject root = document.object();
    readSchemaVersion(root);
    require(root, "docId", QJsonValue::String, "template");
    require(root, "revision", QJsonValue::String, "template");
    require(root, "page", QJsonValue::Object, "template");
    require(root, "boxes", QJsonValue::Array, "template");
    require(root, "objects", QJsonValue::Array, "template");

    TemplateModel model;
    model.docId = jsonStringValue(root.value("docId"));
    // The revision travels as decimal text because a double holds every whole number exactly only
    // up to 2^53: 9007199254740993 would come back as 9007199254740992. Text that is empty, not a
    // number or above the 64-bit range clears revisionOk.
    bool revisionOk = false;
    model.revision = root.value("revision").toString().toULongLong(&revisionOk, 10);
    check(revisionOk, "Invalid template: revision is not a number");
    model.page = readPage(root.value("page").toObject());
    // contains is also true for an explicit null, so "background": null fails in readBackground;
    // leaving the key out is the way to have none.
    if (root.contains("background"))
        model.background = readBackground(root.value("background"));
    for (const QJsonValue &box : root.value("boxes").toArray())
        model.boxes.push_back(readBox(box));
    for (const QJsonValue &object : root.value("objects").toArray())
        model.objects.push_back(readObject(object));
    if (root.contains("sourcePlatform")) {
        check(root.value("sourcePlatform").isString(), "Invalid template: sourcePlatform is not a string");
        model.sourcePlatform = jsonStringValue(root.value("sourcePlatform"));
    }
    // Runs last because it needs the whole model. Up to here fields have been checked for presence
    // and type, but numbers such as page sizes and rectangles not for their range.
    const ValidationResult validation = validateTemplateModel(model);
    if (!validation.ok)
        throw ReadError {"Invalid template: " + validation.message};
    return model;
}

}  // namespace

std::string templateModelToJson(const TemplateModel &model)
{
    QJsonArray boxes;
    for (const TextBox &box : model.boxes)
        boxes.append(boxToJson(box));
    QJsonArray objects;
    for (const SvgObject &object : model.objects)
        objects.append(objectToJson(object));
    // A model with one turned box and no placed background is written as version 2, even though 3
    // is known.
    QJsonObject root {{"schemaVersion", requiredSchemaVersion(model)}, {"docId", qText(model.docId)},
        {"revision", QString::number(model.revision)}, {"page", pageToJson(model.page)}, {"boxes", boxes},
        {"objects", objects}};
    // Optional members become absent keys, never nulls, which the reader would refuse.
    if (model.background)
        root.insert("background", backgroundToJson(*model.background));
    if (model.sourcePlatform)
        root.insert("sourcePlatform", qText(*model.sourcePlatform));
    return QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
}

std::optional<TemplateModel> templateModelFromJson(const std::string &json, std::string *error)
{
    // The reader's steps throw their message; it stops here and never leaves.
    try {
        return readModel(json);
    } catch (const ReadError &failure) {
        if (error)
            *error = failure.message;
        return std::nullopt;
    }
}

bool requireJsonField(std::string *error, const QJsonObject &object, const char *key, QJsonValue::Type type,
    const char *context)
{
    // value gives Undefined for a missing key, while an explicit null has type Null and so fails
    // the comparison with the type asked for.
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isUndefined() && value.type() == type)
        return true;
    if (error)
        *error
            = std::string("Invalid template: ") + context + " '" + key + "' is missing or has the wrong type";
    return false;
}

QJsonObject rectToJson(const RectMm &rect)
{
    return {{"x", rect.x}, {"y", rect.y}, {"w", rect.w}, {"h", rect.h}};
}

// The four numbers are checked before rect is written, so a failure leaves it as it was. The inner
// checks pass "rect" as context, so a missing number reads as "rect 'w'" in the message.
bool rectFromJson(std::string *error, const QJsonObject &object, const char *context, RectMm &rect)
{
    if (!requireJsonField(error, object, "rect", QJsonValue::Object, context))
        return false;
    const QJsonObject json = object.value("rect").toObject();
    for (const char *key : {"x", "y", "w", "h"}) {
        if (!requireJsonField(error, json, key, QJsonValue::Double, "rect"))
            return false;
    }
    rect = {json.value("x").toDouble(), json.value("y").toDouble(), json.value("w").toDouble(),
        json.value("h").toDouble()};
    return true;
}

// An empty result does not tell an empty string from a wrong type, so the readers above test the
// type first.
std::string jsonStringValue(const QJsonValue &value)
{
    return value.isString() ? value.toString().toStdString() : std::string();
}

// Reverse of overflowName and case-sensitive: "Shrink" gives none. A new enumerator needs its name
// added in both functions.
std::optional<Overflow> overflowFromName(std::string_view name)
{
    if (name == "shrink")
        return Overflow::Shrink;
    if (name == "allow")
        return Overflow::Allow;
    return std::nullopt;
}

// Must list the same words as alignName, or an alignment could be written that cannot be read
// back.
std::optional<Align> alignFromName(std::string_view name)
{
    if (name == "left")
        return Align::Left;
    if (name == "center")
        return Align::Center;
    if (name == "right")
        return Align::Right;
    return std::nullopt;
}

}  // namespace rv::tmpl
