/*
 * Checks the table of settings that profiles cover, and the manager functions that compare,
 * format, summarise and apply their values. Table rows reach the settings object by property name
 * through Qt's meta-object system, and the property's type then decides how values are compared
 * and shown. The fixture joins a manager to the settings object of its base class; tests set
 * current values there and pass a JSON target to the manager.
 */
#include <QJsonObject>
#include <QMetaMethod>
#include <QObject>

#include <gtest/gtest.h>

#include <map>

#include "ProfileTestSupport.h"

using rv::tools::ProfileSettingValues::Kind;

namespace {

// The value rules also cover double properties, which the settings object
// has none of among the governed settings.
class DoubleHolder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double value MEMBER m_value)

public:
    // Exposed through MEMBER, so no getter or setter is needed. Only the property's type matters
    // to the tests.
    double m_value = 0;
};

// An unknown name gives index -1 and with it an invalid property, not a crash.
QMetaProperty propertyOf(const QObject &object, const char *name)
{
    return object.metaObject()->property(object.metaObject()->indexOfProperty(name));
}

// The settings object belongs to the base class, so it is built before the manager and destroyed
// after it; the pointer handed over in SetUp() stays valid for the manager's whole life.
class ProfileSettingTableTest : public rv::test::ProfileTest
{
protected:
    QMetaProperty property(const char *name) const { return propertyOf(settings, name); }

    rv::tools::RvProfileManager manager;
    void SetUp() override { manager.setSettings(&settings); }
};

}  // namespace

TEST(ProfileSettingTable, HasFiveGroupsInTableOrder)
{
    const auto &rows = rv::tools::RvProfileManager::settingDescriptors();
    // The count must hold before first() and last(), which need a list that is not empty. It is
    // also the sum of the groups below: 2 + 18 + 13 + 9 + 17 = 59.
    ASSERT_EQ(rows.size(), 59);
    EXPECT_EQ(rows.first().key, "paperXuser");
    EXPECT_EQ(rows.last().key, "signatureScale");

    // Groups are contiguous and appear in their order.
    const std::vector<std::pair<QString, int>> expected {{"Paper Size", 2}, {"Content Positioning", 18},
        {"Generation Options", 13}, {"Machine Options", 9}, {"Text Settings", 17}};
    std::vector<std::pair<QString, int>> seen;
    // A new entry starts whenever the group name differs from the previous row's. A group split in
    // two would therefore appear twice and fail the comparison, and a row's group order must equal
    // the number of groups met so far, counted from 1.
    for (const rv::tools::ProfileSettingDescriptor &row : rows) {
        if (seen.empty() || seen.back().first != row.groupName)
            seen.push_back({row.groupName, 0});
        ++seen.back().second;
        EXPECT_EQ(row.groupOrder, static_cast<int>(seen.size())) << row.key.toStdString();
    }
    EXPECT_EQ(seen, expected);

    // A missing key yields an empty label, which then fails the comparison with the expected text.
    const auto labelOf = [&rows](const QString &key) {
        for (const auto &row : rows)
            if (row.key == key)
                return row.label;
        return QString();
    };
    EXPECT_EQ(labelOf("groupByColor"), "Minimize Toolchanges");
    EXPECT_EQ(labelOf("splitColorFiles"), "Split by Toolset");
    EXPECT_EQ(labelOf("signaturePath"), "Signature File");
}

// Profiles reach the settings only by name: a key the settings object lacks
// would silently drop out of every profile operation.
TEST_F(ProfileSettingTableTest, EveryKeyIsASettingWithItsChangeSignal)
{
    // The four kinds add up to the 59 rows: 20 + 17 + 20 + 2. A property whose type changes moves
    // from one count to another, even if its name stays.
    std::map<Kind, int> kinds;
    for (const rv::tools::ProfileSettingDescriptor &row : rv::tools::RvProfileManager::settingDescriptors()) {
        SCOPED_TRACE(row.key.toStdString());
        const QMetaProperty found = rv::tools::ProfileSettingValues::propertyFor(&settings, row.key);
        ASSERT_TRUE(found.isValid());
        EXPECT_TRUE(found.isWritable());
        ASSERT_TRUE(found.hasNotifySignal());
        // The signal name must be exactly the key plus "Changed", so a renamed signal fails here
        // even when the property still works.
        EXPECT_EQ(QString::fromLatin1(found.notifySignal().name()), row.key + "Changed");
        ++kinds[rv::tools::ProfileSettingValues::kindOf(found)];
    }
    EXPECT_EQ(kinds[Kind::Float], 20);
    EXPECT_EQ(kinds[Kind::Int], 17);
    EXPECT_EQ(kinds[Kind::Bool], 20);
    EXPECT_EQ(kinds[Kind::Text], 2);
    EXPECT_FALSE(rv::tools::ProfileSettingValues::propertyFor(&settings, "noSuchSetting").isValid());
}

TEST_F(ProfileSettingTableTest, EqualityFollowsThePropertyType)
{
    DoubleHolder holder;
    const QMetaProperty asDouble = propertyOf(holder, "value");
    struct Case
    {
        const char *what;
        QMetaProperty property;
        QVariant a, b;
        bool equal;
    };
    // The value 0.009999999776482582 is 0.01f widened to double, which is what a float setting
    // looks like after a trip through JSON. It must equal 0.01, or unchanged settings would show
    // up as changes.
    const Case cases[] = {
        {"float within tolerance", property("precision"), 1000.0, 1000.001, true},
        {"float near zero", property("precision"), 0.0, 0.000001, true},
        {"float beyond tolerance", property("precision"), 2.001, 2.004, false},
        {"float widened to double", property("precision"), 0.01, 0.009999999776482582, true},
        {"double is stricter", asDouble, 1000.0, 1000.001, false},
        {"double within its tolerance", asDouble, 1000.0, 1000.0 + 1e-10, true},
        {"int across numeric types", property("zFeedrate"), 4000, 4000.0, true},
        {"int differs", property("zFeedrate"), 4000, 3000, false},
        {"bool", property("noRapids"), true, false, false},
        {"text", property("textFontSelection"), QString("EMSAllure"), QString("EMSAllure"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rv::tools::RvProfileManager::settingValuesEqual(c.property, c.a, c.b), c.equal);
    }
}

TEST_F(ProfileSettingTableTest, DisplayTexts)
{
    struct Case
    {
        const char *name;
        QVariant value;
        QString shown;
    };
    // Floats get two decimals, so 457.2f reads "457.20"; integers appear as plain numbers, also
    // where they select a mode, and text is passed through.
    const Case cases[] = {
        {"noRapids", true, "On"},
        {"noRapids", false, "Off"},
        {"paperXuser", 457.2f, "457.20"},
        {"precision", 0.01f, "0.01"},
        {"zPenDown", 2.0f, "2.00"},
        {"svgRotation", 3, "3"},
        {"pathReorderMode", 1, "1"},
        {"signaturePath", QString("/tmp/sig.zip"), "/tmp/sig.zip"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rv::tools::RvProfileManager::formatSettingValue(property(c.name), c.value), c.shown);
    }
}

// Each value set here differs from its counterpart in the target, so every known key counts as a
// change. QJsonObject does not keep the order in which keys are written, so the order of the
// summary has to come from the table.
TEST_F(ProfileSettingTableTest, SummaryListsChangedGroupsInGroupOrder)
{
    settings.setXMargin(0.0f);
    settings.setPaperXuser(457.2f);
    settings.setNoRapids(true);
    settings.setTextFontSelection("EMSAllure");
    settings.setSvgRotation(0);
    const QJsonObject target {{"textFontSelection", "EMSTech"}, {"xMargin", 12.7}, {"svgRotation", 1},
        {"noRapids", false}, {"paperXuser", 304.8}, {"notASetting", 5}};

    const QVariantList summary = manager.buildChangeSummary(target);
    // Five known keys fall into four groups, because "svgRotation" and "xMargin" share one. The
    // unknown key is skipped, and "Machine Options", which has no change, gets no empty entry.
    ASSERT_EQ(summary.size(), 4);
    const auto group = [&summary](int i) { return summary[i].toMap(); };
    EXPECT_EQ(group(0)["groupName"], "Paper Size");
    EXPECT_EQ(group(0)["groupOrder"], 1);
    EXPECT_EQ(group(1)["groupName"], "Content Positioning");
    EXPECT_EQ(group(2)["groupName"], "Generation Options");
    EXPECT_EQ(group(3)["groupName"], "Text Settings");

    const auto change = [&](int g, int c) { return group(g)["changes"].toList()[c].toMap(); };
    EXPECT_EQ(change(0, 0),
        (QVariantMap {{"settingName", "Paper Width"}, {"currentValue", "457.20"}, {"newValue", "304.80"}}));
    // Within a group, table order: "svgRotation" comes before "xMargin".
    ASSERT_EQ(group(1)["changes"].toList().size(), 2);
    EXPECT_EQ(change(1, 0)["settingName"], "Rotation");
    EXPECT_EQ(change(1, 0)["newValue"], "1");
    EXPECT_EQ(change(1, 1)["settingName"], "Left Margin");
    EXPECT_EQ(change(2, 0)["currentValue"], "On");
    EXPECT_EQ(change(2, 0)["newValue"], "Off");
    EXPECT_EQ(change(3, 0)["currentValue"], "EMSAllure");
    EXPECT_EQ(change(3, 0)["newValue"], "EMSTech");
}

// An unknown key, a widened float and a number written as text all count as no change.
TEST_F(ProfileSettingTableTest, SummaryOfEqualValuesIsEmpty)
{
    settings.setPrecision(0.01f);
    settings.setZFeedrate(4000);
    EXPECT_TRUE(manager.buildChangeSummary({{"notASetting", 1}}).isEmpty());
    EXPECT_TRUE(manager.buildChangeSummary({{"precision", 0.009999999776482582}}).isEmpty());
    EXPECT_TRUE(manager.buildChangeSummary({{"zFeedrate", "4000"}}).isEmpty());

    // Without a settings object there is nothing to compare with, and the summary is empty.
    rv::tools::RvProfileManager withoutSettings;
    EXPECT_TRUE(withoutSettings.buildChangeSummary({{"zFeedrate", 1}}).isEmpty());
}

// A number given as text shows no change in the summary, so applying it must
// write that number and not 0.
TEST_F(ProfileSettingTableTest, ApplyingWritesWhatTheSummaryCompared)
{
    // Both start values differ from the target, 1000 against 4000 and 0.5 against 0.25, so both
    // must be listed before they are applied.
    settings.setZFeedrate(1000);
    settings.setPrecision(0.5f);
    const QJsonObject target {{"zFeedrate", "4000"}, {"precision", "0.25"}};
    const QVariantList summary = manager.buildChangeSummary(target);
    // The size counts groups, not settings: the two keys belong to different groups, and the feed
    // rate's comes second.
    ASSERT_EQ(summary.size(), 2);
    EXPECT_EQ(summary[1].toMap()["changes"].toList()[0].toMap()["newValue"], "4000");

    ASSERT_TRUE(manager.applySettingsFromJson(target));
    EXPECT_EQ(settings.zFeedrate(), 4000);
    EXPECT_FLOAT_EQ(settings.precision(), 0.25f);
    // Applying and comparing must read the text the same way; otherwise a profile just applied
    // would still show as changed.
    EXPECT_TRUE(manager.buildChangeSummary(target).isEmpty());
}

#include "ProfileSettingTableTest.moc"
