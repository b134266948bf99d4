#include "template/ItemIds.h"
#include "template/TemplateModel.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>

using namespace rv::tmpl;

namespace {

TemplateModel withBoxes(std::initializer_list<const char *> ids)
{
    TemplateModel model;
    for (const char *id : ids)
        model.boxes.emplace_back().id = id;
    return model;
}

TemplateModel withObjects(std::initializer_list<const char *> ids)
{
    TemplateModel model;
    for (const char *id : ids)
        model.objects.emplace_back().id = id;
    return model;
}

}  // namespace

TEST(TemplateItemIds, IdNumbers)
{
    struct Case
    {
        const char *id;
        std::optional<std::uint64_t> number;
    };
    const Case cases[] = {
        {"rv-tb-1", 1},
        {"rv-tb-007", 7},
        {"rv-tb-0", 0},
        {"rv-tb-18446744073709551615", 18446744073709551615ull},
        {"rv-tb-", std::nullopt},
        {"rv-tb-12a", std::nullopt},
        {"rv-tb- 3", std::nullopt},
        {"rv-tb-+3", std::nullopt},
        {"rv-tb-18446744073709551616", std::nullopt},
        {"rv-tb-99999999999999999999", std::nullopt},
        {"RV-TB-1", std::nullopt},
        {"rv-obj-1", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(textBoxIdNumber(c.id), c.number) << c.id;
    EXPECT_EQ(objectIdNumber("rv-obj-42"), 42u);
    EXPECT_FALSE(objectIdNumber("rv-tb-42"));
    EXPECT_EQ(prefixedIdNumber("x", "x9"), 9u);
}

TEST(TemplateItemIds, NextIdsFollowTheLargestOfTheirKind)
{
    TemplateModel model = withBoxes({"rv-tb-2", "rv-tb-x", "rv-tb-007"});
    model.objects.emplace_back().id = "rv-obj-9";
    EXPECT_EQ(nextTextBoxId(model), "rv-tb-8");
    EXPECT_EQ(nextObjectId(model), "rv-obj-10");

    EXPECT_EQ(nextTextBoxId({}), "rv-tb-1");
    EXPECT_EQ(nextObjectId({}), "rv-obj-1");
    EXPECT_EQ(nextTextBoxId(withBoxes({"rv-tb-x", "rv-obj-5", "title"})), "rv-tb-1");
    // Freed ids below the largest are not reused.
    EXPECT_EQ(nextTextBoxId(withBoxes({"rv-tb-1", "rv-tb-5"})), "rv-tb-6");
    // The maximum is skipped so that the next number cannot wrap.
    EXPECT_EQ(nextTextBoxId(withBoxes({"rv-tb-3", "rv-tb-18446744073709551615"})), "rv-tb-4");
}

TEST(TemplateItemIds, NextIdIsNeverOneInUse)
{
    // The maximum is skipped, so the largest counted is one below it and its
    // successor is the maximum itself, which is taken.
    EXPECT_EQ(
        nextTextBoxId(withBoxes({"rv-tb-18446744073709551614", "rv-tb-18446744073709551615", "rv-tb-1"})),
        "rv-tb-2");
    EXPECT_EQ(nextObjectId(withObjects({"rv-obj-18446744073709551615", "rv-obj-18446744073709551614"})),
        "rv-obj-1");
    // Ids are texts: a zero-padded id does not take its number.
    EXPECT_EQ(nextTextBoxId(withBoxes({"rv-tb-01"})), "rv-tb-2");

    EXPECT_EQ(uniqueIdWithPrefix("rv-tb-", {"rv-tb-1", "rv-tb-2"}), "rv-tb-3");
    EXPECT_EQ(uniqueIdWithPrefix("rv-tb-", {"rv-tb-2"}), "rv-tb-1");
}
