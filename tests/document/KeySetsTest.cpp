// Matching a page's keys before and after its file is read again.
#include <gtest/gtest.h>

#include "document/KeyReconciliation.h"
#include "rvtest/QtPrinters.h"

using rv::document::KeyReconciliation;

namespace {

using Names = QHash<std::int32_t, QString>;
using Entry = KeyReconciliation::KeyPairEntry;

// QSet iterates in no fixed order, so the keys are sorted before they are compared with a list.
// The order is that of text, which puts "10" before "2"; expected lists must follow it.
QStringList sorted(const QSet<QString> &keys)
{
    QStringList list = keys.values();
    list.sort();
    return list;
}

TEST(KeySets, LayersMatchByUniqueNamesOnly)
{
    const Names before {{1, "Ink"}, {2, "Wash"}};
    const Names after {{2, "Ink"}, {3, "Wash"}};
    // Of these five names only "root_x" can be matched: "Ink" occurs twice, and "default" and
    // "root_12" are reserved. The "root_" prefix reserves a name only when a number follows it, so
    // key 5 finds key 10.
    const Names twins {{1, "Ink"}, {2, "Ink"}, {3, "default"}, {4, "root_12"}, {5, "root_x"}};
    const Names twinsAfter {{6, "Ink"}, {7, "Ink"}, {8, "default"}, {9, "root_12"}, {10, "root_x"}};
    const Names ink1 {{1, "Ink"}}, ink5 {{5, "Ink"}}, ink6 {{6, "Ink"}};
    struct Case
    {
        const char *name;
        int kind;
        // One entry stands for one page: its old keys, its new keys, then the name tables before
        // and after. Entries of several pages are judged together, so one page can cancel a rename
        // found on another.
        QList<Entry> entries;
        QHash<QString, QString> renames;
        QStringList forget;
    };
    // In the last row, layer names give 1 to 2 and 2 to 3, but another page still uses 3 as its
    // own key. The second rename is therefore dropped and 3 is forgotten, while 1 to 2 stands.
    // Forgotten keys are always new ones here, as with 5 and 6, which both claim old key 1.
    const Case cases[] = {
        {"colours never change hands", 0, {{{"#ff0000"}, {"#00ff00"}, nullptr, nullptr}}, {}, {}},
        {"unchanged layers", 1, {{{"1", "2"}, {"1", "2"}, &before, &before}}, {}, {}},
        {"layers 1, 2 come back as 2, 3", 1, {{{"1", "2"}, {"2", "3"}, &before, &after}},
            {{"1", "2"}, {"2", "3"}}, {}},
        {"duplicate and reserved names never match", 1,
            {{{"1", "2", "3", "4", "5"}, {"6", "7", "8", "9", "10"}, &twins, &twinsAfter}}, {{"5", "10"}},
            {"6", "7", "8", "9"}},
        {"the overflow key is not a number", 1,
            {{{"1", "Other (3 more)"}, {"2", "Other (4 more)"}, &before, &after}}, {{"1", "2"}},
            {"Other (4 more)"}},
        {"changed groups are all forgotten", 2, {{{"1", "2"}, {"1", "3"}, &before, &after}}, {}, {"1", "3"}},
        {"unchanged groups stay", 2, {{{"1", "2"}, {"1", "2"}, nullptr, nullptr}}, {}, {}},
        {"one old key paired with 5 and 6 on two pages", 1,
            {{{"1"}, {"5"}, &ink1, &ink5}, {{"1"}, {"6"}, &ink1, &ink6}}, {}, {"5", "6"}},
        {"matched on one page, unmatched on another", 1,
            {{{"1"}, {"2"}, &before, &after}, {{"9"}, {"2"}, nullptr, nullptr}}, {}, {"2"}},
        {"a new key also kept by a page not reloaded", 1,
            {{{"1", "2"}, {"2", "3"}, &before, &after}, {{"3"}, {"3"}, nullptr, nullptr}}, {{"1", "2"}},
            {"3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const KeyReconciliation::KeySetChanges changes = KeyReconciliation::collectKeySets(c.kind, c.entries);
        EXPECT_EQ(changes.renames, c.renames);
        EXPECT_EQ(sorted(changes.forgetKeys), c.forget);
    }
}

TEST(KeySets, UniqueNameTableSkipsWhatCannotBeMatched)
{
    // Keys 1 and 2 share a name, 4 and 5 have reserved ones, "x" is no number and 99999999999
    // doesn't fit the 32-bit key type. That leaves 3 and 6.
    const Names names {{1, "Ink"}, {2, "Ink"}, {3, "Wash"}, {4, "default"}, {5, "root_7"}, {6, "Lines"}};
    EXPECT_EQ(KeyReconciliation::keysByUniqueName({"1", "2", "3", "4", "5", "x", "99999999999", "6"}, &names),
        (QHash<QString, QString> {{"Wash", "3"}, {"Lines", "6"}}));
    EXPECT_TRUE(KeyReconciliation::keysByUniqueName({"3"}, nullptr).isEmpty());
}

}  // namespace
