/*
 * Checks a Qt gadget of plotter settings through its meta-object, so a property that is renamed,
 * reordered or given another default fails under its own name. The tests look properties up in
 * staticMetaObject and read or write them on a plain value, since a gadget has no QObject behind
 * it. The table of defaults drives the read test, while the order test keeps its own full list of
 * names, including those with no entry among the defaults.
 */
#include <gtest/gtest.h>

#include <QMetaProperty>

#include <vector>

#include "settings/PlotterCfgGadget.h"

namespace {

struct Default
{
    const char *name;
    QVariant value;
};

// The "Plotter Settings" defaults; the power members have no defined start value.
const std::vector<Default> kDefaults {
    {"qxOff", 0.0},
    {"qyOff", 0.0},
    {"qaOff", 0.0},
    {"qxTrav", 44.0},
    {"qyTrav", 47.0},
    {"qzTrav", 59.0},
    {"qaTrav", 0.0},
    {"qxPol", true},
    {"qyPol", false},
    {"qzPol", false},
    {"qaPol", true},
    {"qxMax", 290.0},
    {"qyMax", 175.0},
    {"qzMin", -5.0},
    {"qxVel", 15000.0},
    {"qyVel", 13000.0},
    {"qzVel", 13000.0},
    {"qaVel", 0.0},
    {"qxAcc", 8000.0},
    {"qyAcc", 5000.0},
    {"qzAcc", 5000.0},
    {"qaAcc", 0.0},
    {"qxHomd", true},
    {"qyHomd", false},
    {"qzHomd", true},
    {"qaHomd", true},
    {"qxHomi", true},
    {"qyHomi", true},
    {"qzHomi", true},
    {"qaHomi", true},
};

QMetaProperty property(const char *name)
{
    // indexOfProperty gives -1 for an unknown name, and property() then returns an invalid
    // QMetaProperty.
    const QMetaObject &meta = rv::settings::plotterCfg::staticMetaObject;
    return meta.property(meta.indexOfProperty(name));
}

TEST(PlotterCfg, HasThirtyFourPropertiesInMemberOrder)
{
    const char *names[] = {"qxOff", "qyOff", "qaOff", "qxTrav", "qyTrav", "qzTrav", "qaTrav", "qxPow",
        "qyPow", "qzPow", "qaPow", "qxPol", "qyPol", "qzPol", "qaPol", "qxMax", "qyMax", "qzMin", "qxVel",
        "qyVel", "qzVel", "qaVel", "qxAcc", "qyAcc", "qzAcc", "qaAcc", "qxHomd", "qyHomd", "qzHomd", "qaHomd",
        "qxHomi", "qyHomi", "qzHomi", "qaHomi"};
    const QMetaObject &meta = rv::settings::plotterCfg::staticMetaObject;
    ASSERT_EQ(meta.propertyCount(), 34);
    for (int i = 0; i < 34; ++i) {
        EXPECT_STREQ(meta.property(i).name(), names[i]);
        EXPECT_TRUE(meta.property(i).isWritable());
        EXPECT_FALSE(meta.property(i).hasNotifySignal());
    }
}

TEST(PlotterCfg, DefaultsReadByName)
{
    const rv::settings::plotterCfg cfg;
    for (const Default &entry : kDefaults) {
        SCOPED_TRACE(entry.name);
        const QVariant value = property(entry.name).readOnGadget(&cfg);
        // Comparing two QVariants converts between numeric types, so a float 44 would equal the
        // double 44.0. The separate type check catches such a change.
        EXPECT_EQ(value.metaType(), entry.value.metaType());
        EXPECT_EQ(value, entry.value);
    }
}

TEST(PlotterCfg, WritesByNameAndCopiesAllValues)
{
    rv::settings::plotterCfg cfg;
    ASSERT_TRUE(property("qyMax").writeOnGadget(&cfg, 400.5));
    ASSERT_TRUE(property("qzPol").writeOnGadget(&cfg, true));
    ASSERT_TRUE(property("qaPow").writeOnGadget(&cfg, 0.8));
    EXPECT_EQ(cfg.qyMax, 400.5);
    EXPECT_TRUE(cfg.qzPol);

    const rv::settings::plotterCfg copy = cfg;
    EXPECT_TRUE(copy == cfg);
    // The trip through QVariant copies the gadget by value, so the three written members must
    // survive boxing as well as plain copying.
    const QVariant boxed = QVariant::fromValue(cfg);
    EXPECT_TRUE(boxed.value<rv::settings::plotterCfg>() == cfg);
}

}  // namespace
