#pragma once

// Item ids: a kind prefix ("rv-tb-", "rv-obj-") followed by decimal digits.
// Ids compare as texts, so rv-tb-01 and rv-tb-1 are different ids.

#include "template/TemplateModel.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace rv::tmpl {

inline constexpr std::string_view kTextBoxIdPrefix = "rv-tb-";
inline constexpr std::string_view kObjectIdPrefix = "rv-obj-";

// The number after the prefix: digits only, at least one, fitting 64 bits.
std::optional<std::uint64_t> prefixedIdNumber(std::string_view prefix, std::string_view id);
std::optional<std::uint64_t> textBoxIdNumber(std::string_view id);
std::optional<std::uint64_t> objectIdNumber(std::string_view id);

// The prefix with the smallest number from 1 up whose id is not taken.
std::string uniqueIdWithPrefix(std::string_view prefix, const std::set<std::string> &taken);

// One above the largest text-box number (the 64-bit maximum is passed over);
// when that id is already taken by a box, the smallest free number instead.
std::string nextTextBoxId(const TemplateModel &model);
// The same over the objects.
std::string nextObjectId(const TemplateModel &model);

}  // namespace rv::tmpl
