#pragma once

// The gate every template passes before the program accepts it: its
// invariants in a fixed order, one message for the first violation, and
// every object's and the background's markup replaced by what the sanitizer
// makes of it.

#include "template/TemplateModel.h"

#include <optional>
#include <string>

namespace rv::tmpl {

struct ValidationResult
{
    bool ok = false;
    // The first violation; empty when ok.
    std::string message;
};

// Changes the model in place: object and background markup become their
// sanitized forms. On a failure at an object, the background and the objects
// before it are already sanitized; callers drop the model then.
ValidationResult validateTemplateModel(TemplateModel &model);
// A new object with the model's next object id from a whole SVG document;
// none when the sanitizer refuses it (its status goes to `status` when given).
// The model is not changed.
std::optional<SvgObject> makeObjectFromMarkup(
    const TemplateModel &model, const std::string &markup, const RectMm &rect, int *status = nullptr);

}  // namespace rv::tmpl
