/*
 * Reads the numbers out of item ids and picks new ids for text boxes and objects. The public
 * functions for the two kinds differ in prefix and item list and share one template. A new id
 * normally follows the largest number in use; a search from 1 up is the fallback.
 */
#include "template/ItemIds.h"

#include "template/AsciiText.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace rv::tmpl {

namespace {

constexpr std::uint64_t kMaxId = std::numeric_limits<std::uint64_t>::max();

std::string idWithNumber(std::string_view prefix, std::uint64_t number)
{
    return std::string(prefix) + std::to_string(number);
}

// Ids are texts: only an exact match counts as taken ("rv-tb-01" does not take 1).
template <typename Item> std::string nextIdWithPrefix(std::string_view prefix, const std::vector<Item> &items)
{
    std::uint64_t largest = 0;
    for (const Item &item : items) {
        const auto number = prefixedIdNumber(prefix, item.id);
        // The maximum is left out because adding 1 to it would wrap to 0. With "rv-tb-2" and
        // "rv-tb-7" the largest is 7 and the candidate is "rv-tb-8"; with no numbered item it is
        // 1.
        if (number && *number > largest && *number != kMaxId)
            largest = *number;
    }
    const std::string candidate = idWithNumber(prefix, largest + 1);
    const auto taken = [&items](const std::string &id) {
        return std::any_of(items.begin(), items.end(), [&id](const Item &item) { return item.id == id; });
    };
    if (!taken(candidate))
        return candidate;
    // Only reachable when the skipped maximum is in use too.
    std::set<std::string> used;
    for (const Item &item : items)
        used.insert(item.id);
    return uniqueIdWithPrefix(prefix, used);
}

}  // namespace

std::optional<std::uint64_t> prefixedIdNumber(std::string_view prefix, std::string_view id)
{
    if (id.size() <= prefix.size() || !id.starts_with(prefix))
        return std::nullopt;
    std::uint64_t number = 0;
    for (const char c : id.substr(prefix.size())) {
        if (!detail::isDigit(c))
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying that number × 10 + digit still fits 64 bits, so an overlong
        // number gives none instead of a wrapped value.
        if (number > (kMaxId - digit) / 10)
            return std::nullopt;
        number = number * 10 + digit;
    }
    return number;
}

std::string uniqueIdWithPrefix(std::string_view prefix, const std::set<std::string> &taken)
{
    // Ends because the set is finite. The new id is not added to `taken`, so a caller that needs
    // several must insert each one before asking again.
    for (std::uint64_t number = 1;; ++number) {
        std::string id = idWithNumber(prefix, number);
        if (!taken.contains(id))
            return id;
    }
}

std::optional<std::uint64_t> textBoxIdNumber(std::string_view id)
{
    return prefixedIdNumber(kTextBoxIdPrefix, id);
}

std::optional<std::uint64_t> objectIdNumber(std::string_view id)
{
    return prefixedIdNumber(kObjectIdPrefix, id);
}

std::string nextTextBoxId(const TemplateModel &model)
{
    return nextIdWithPrefix(kTextBoxIdPrefix, model.boxes);
}

std::string nextObjectId(const TemplateModel &model)
{
    return nextIdWithPrefix(kObjectIdPrefix, model.objects);
}

}  // namespace rv::tmpl
