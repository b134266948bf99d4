/*
 * Checks a template model against its rules in the order page, background, boxes, objects, and
 * builds new objects from whole SVG documents. The check of a single box or object answers with an
 * optional message: none means the item passed, and the first message ends the run. Object and
 * background markup also goes through the sanitizer, whose output takes the place of the input in
 * the model. One set of ids is handed from check to check, so a repeated id is found wherever it
 * turns up.
 */
#include "template/TemplateValidation.h"

#include "template/ItemIds.h"
#include "template/MarkupSanitizer.h"

#include <cmath>
#include <set>

namespace rv::tmpl {

namespace {

ValidationResult failed(std::string message)
{
    return {false, std::move(message)};
}

// The isfinite test is there for plus infinity, which the comparison alone would let through.
bool isPositiveFinite(double value)
{
    return std::isfinite(value) && value > 0.0;
}

// Zero of either sign counts as not negative.
bool isNotNegativeFinite(double value)
{
    return std::isfinite(value) && value >= 0.0;
}

// x and y may be negative, so a rect may start left of or above the origin; w and h may be zero
// but not negative.
bool isRectValid(const RectMm &rect)
{
    return std::isfinite(rect.x) && std::isfinite(rect.y) && isNotNegativeFinite(rect.w)
        && isNotNegativeFinite(rect.h);
}

bool isQuarterTurn(std::int32_t turns)
{
    return turns >= 0 && turns <= 3;
}

// The id tests come first, since the later messages name the box by its id.
std::optional<std::string> boxViolation(const TextBox &box, std::set<std::string> &seen)
{
    const std::string &id = box.id;
    if (!textBoxIdNumber(id))
        return "box id '" + id + "' is not rv-tb-<digits>";
    if (!seen.insert(id).second)
        return "duplicate box id '" + id + "'";
    if (!isRectValid(box.rect))
        return "box '" + id + "' rect is negative or not finite";
    if (!isHexColor(box.penColor))
        return "box '" + id + "' penColor is not #rrggbb";
    if (!isQuarterTurn(box.quarterTurns))
        return "box '" + id + "' quarterTurns is outside 0..3";
    for (const Paragraph &paragraph : box.paragraphs) {
        // Only NaN and infinity are refused. A ratio of 1 or less passes, and the text box writer
        // then writes no gap line for it.
        if (!std::isfinite(paragraph.gapBeforeRatio))
            return "box '" + id + "' gap ratio is not finite";
        for (const Span &span : paragraph.spans) {
            if (!isPositiveFinite(span.fontSizePt))
                return "box '" + id + "' font size is not a positive finite number";
        }
    }
    return std::nullopt;
}

// Takes the object by non-const reference because its markup is replaced at the end.
std::optional<std::string> objectViolation(SvgObject &object, std::set<std::string> &seen)
{
    const std::string &id = object.id;
    if (!objectIdNumber(id))
        return "object id '" + id + "' is not rv-obj-<digits>";
    if (!seen.insert(id).second)
        return "duplicate object id '" + id + "'";
    if (!isRectValid(object.rect))
        return "object '" + id + "' rect is negative or not finite";
    if (!isQuarterTurn(object.quarterTurns))
        return "object '" + id + "' quarterTurns is outside 0..3";
    if (!isPositiveFinite(object.nativeW) || !isPositiveFinite(object.nativeH))
        return "object '" + id + "' native size is not a positive finite number";
    if (object.onePenColor && !isHexColor(*object.onePenColor))
        return "object '" + id + "' onePenColor is not #rrggbb";
    // The id and the native size are arguments of the sanitizer, so they have to be checked before
    // this call.
    SanitizeResult sanitized = sanitizeComposedObject(
        object.markup, id, object.nativeW, object.nativeH, ForeignIdPolicy::Reprefix, kObjectMarkupLimits);
    if (sanitized.status != SanitizeStatus::Ok)
        return "object '" + id + "' markup failed sanitizing: " + sanitized.message;
    // Stored only on success: an object that fails keeps the markup it came with.
    object.markup = std::move(sanitized.markup);
    return std::nullopt;
}

}  // namespace

ValidationResult validateTemplateModel(TemplateModel &model)
{
    const Page &page = model.page;
    if (!isPositiveFinite(page.widthMm) || !isPositiveFinite(page.heightMm))
        return failed("page size is not a positive finite number");
    for (const double margin : {page.marginL, page.marginT, page.marginR, page.marginB}) {
        if (!isNotNegativeFinite(margin))
            return failed("page margin is negative or not finite");
    }
    if (model.background) {
        // Used as a test only; the decomposed value is dropped and the placement stays as it was.
        if (!rv::base::decomposeQuarterTurnScale(model.background->placement))
            return failed("background placement is not a uniform scale with quarter turns");
        // Whatever brought it in, a background passes the same gate as objects.
        SanitizeResult sanitized = sanitizeBackgroundSvg(model.background->svgBytes);
        if (sanitized.status != SanitizeStatus::Ok)
            return failed("background markup failed sanitizing: " + sanitized.message);
        // The boxes are looked at later, so a bad box too leaves the background already replaced.
        model.background->svgBytes = std::move(sanitized.markup);
    }
    // One set for boxes and objects: their prefixes differ, so they never collide.
    std::set<std::string> seen;
    for (const TextBox &box : model.boxes) {
        if (std::optional<std::string> violation = boxViolation(box, seen))
            return failed(std::move(*violation));
    }
    for (SvgObject &object : model.objects) {
        if (std::optional<std::string> violation = objectViolation(object, seen))
            return failed(std::move(*violation));
    }
    return {true, {}};
}

// The rect is copied without a check; validateTemplateModel tests it once the object is in a
// model. Turns and one-pen colour keep the defaults of SvgObject.
std::optional<SvgObject> makeObjectFromMarkup(
    const TemplateModel &model, const std::string &markup, const RectMm &rect, int *status)
{
    SvgObject object;
    object.id = nextObjectId(model);
    SanitizeResult sanitized = normalizeSvgRoot(markup, object.id, kObjectMarkupLimits);
    // Written before the early return, so the caller gets the status on success and on failure.
    if (status)
        *status = static_cast<int>(sanitized.status);
    if (sanitized.status != SanitizeStatus::Ok)
        return std::nullopt;
    object.markup = std::move(sanitized.markup);
    // The native size comes from the sanitizer's result; the rect only says where the object goes
    // on the page.
    object.nativeW = sanitized.nativeW;
    object.nativeH = sanitized.nativeH;
    object.rect = rect;
    return object;
}

}  // namespace rv::tmpl
