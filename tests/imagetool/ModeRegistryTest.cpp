// The process-wide registry as the program sees it after start-up: the test
// executable links the same registrars as the program does. Each test runs
// in a process of its own, so changes to the registry don't leak.
#include <memory>

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include "imagetool/LinesModeConfig.h"
#include "imagetool/ModeRegistry.h"
#include "imagetool/PaintShadesConfig.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/PrivateXServer.h"
#include "rvtest/QtPrinters.h"

using rv::imagetool::ModeRegistry;

namespace {

// The ids stand in sorted order, which is also the order the modes are presented in. That is why
// one list can be compared with both registeredIds() and orderedIds(); the two lists part as soon
// as a further id is registered.
const QStringList kFourModes {"lines", "paint-by-numbers-v5", "paint-shades", "paint-shades-v2"};

// A configuration under an id of its own, to see how ids are ordered.
class ModeA final : public rv::imagetool::IModeConfig
{
public:
    // Sorts before "lines", so a correct insertion shows at the front of the list and can't be
    // mistaken for an append.
    QString modeId() const override { return QStringLiteral("a"); }
    QString displayName() const override { return QStringLiteral("A"); }
    QVariantMap toVariantMap() const override { return {}; }
    void fromVariantMap(const QVariantMap &) override { }
    bool validate() const override { return true; }
    std::unique_ptr<rv::imagetool::IModeConfig> clone() const override { return std::make_unique<ModeA>(); }
    void applyTo(tracewright::PipelineConfig &, int, int, bool, double) const override { }
    void applyCommon(tracewright::PipelineConfig &, double, double, double, double) const override { }
};

}  // namespace

TEST(ModeRegistryTest, StartUpRegistersTheFourModes)
{
    const ModeRegistry &registry = ModeRegistry::instance();
    EXPECT_EQ(registry.registeredIds(), kFourModes);
    EXPECT_EQ(registry.orderedIds(), kFourModes);
    for (const QString &id : kFourModes) {
        // Stops the test on a missing id, since the next line dereferences the result.
        ASSERT_NE(registry.find(id), nullptr) << id.toStdString();
        EXPECT_EQ(registry.find(id)->modeId(), id);
        EXPECT_TRUE(registry.contains(id));
    }
    EXPECT_EQ(registry.find(QStringLiteral("Lines")), nullptr) << "ids are case-sensitive";
    EXPECT_FALSE(registry.contains(QStringLiteral("Lines")));
    // "pixels" is a render mode of the conversion but has no entry here, and cloning an unknown id
    // gives null.
    EXPECT_EQ(registry.clone(QStringLiteral("pixels")), nullptr);
}

TEST(ModeRegistryTest, AnotherIdSortsInButLeavesThePresentationOrder)
{
    ModeRegistry &registry = ModeRegistry::instance();
    registry.registerMode(std::make_unique<ModeA>());
    // The new id comes first among five, while orderedIds() leaves it out altogether instead of
    // placing it last.
    EXPECT_EQ(registry.registeredIds(), QStringList {"a"} + kFourModes);
    EXPECT_EQ(registry.orderedIds(), kFourModes);
}

TEST(ModeRegistryTest, ASecondRegistrationReplacesTheFirstWithAWarning)
{
    ModeRegistry &registry = ModeRegistry::instance();
    const QStringList idsBefore = registry.registeredIds();
    auto replacement = std::make_unique<rv::imagetool::LinesModeConfig>();
    replacement->angleDegrees = 45.0;
    // Taken before the move empties `replacement`. Comparing addresses later shows that the
    // registry holds this very object and not a copy or the old entry.
    const rv::imagetool::IModeConfig *replacementAddress = replacement.get();

    rv::test::MessageCapture capture;
    registry.registerMode(std::move(replacement));
    EXPECT_TRUE(capture.contains(
        QtWarningMsg, QStringLiteral("ModeRegistry: Mode \"lines\" already registered, replacing")))
        << capture.lines().join('\n').toStdString();
    // A replacement logs the usual registration line as well as the warning. The quotes and the
    // blanks inside the parentheses come from QDebug, which quotes strings and separates streamed
    // items.
    EXPECT_TRUE(capture.contains(
        QtDebugMsg, QStringLiteral("ModeRegistry: Registered mode \"lines\" ( \"Paint Stripes\" )")));
    EXPECT_EQ(registry.find(QStringLiteral("lines")), replacementAddress);
    // The replaced id is neither listed twice nor moved.
    EXPECT_EQ(registry.registeredIds(), idsBefore);
}

TEST(ModeRegistryTest, ANullConfigurationIsRefused)
{
    ModeRegistry &registry = ModeRegistry::instance();
    const QStringList idsBefore = registry.registeredIds();
    rv::test::MessageCapture capture;
    registry.registerMode(nullptr);
    EXPECT_TRUE(capture.contains(
        QtWarningMsg, QStringLiteral("ModeRegistry: Attempted to register null mode config")));
    EXPECT_EQ(registry.registeredIds(), idsBefore);
}

TEST(ModeRegistryTest, ACloneIsIndependentOfThePrototype)
{
    const ModeRegistry &registry = ModeRegistry::instance();
    std::unique_ptr<rv::imagetool::IModeConfig> copy = registry.clone(QStringLiteral("paint-shades"));
    ASSERT_NE(copy, nullptr);
    const QVariantMap prototypeBefore = registry.find(QStringLiteral("paint-shades"))->toVariantMap();
    EXPECT_EQ(copy->toVariantMap(), prototypeBefore);

    // Only one key is passed. The write goes to the copy, so the map taken from the prototype
    // beforehand must still match afterwards.
    copy->fromVariantMap({{QStringLiteral("minAreaMM2"), 150.0}});
    EXPECT_EQ(static_cast<rv::imagetool::PaintShadesConfig &>(*copy).minAreaMM2, 150.0);
    EXPECT_EQ(registry.find(QStringLiteral("paint-shades"))->toVariantMap(), prototypeBefore);
}

// The registrars run before main, so their lines reach standard error before
// the program installs its own message handler.
TEST(ModeRegistryTest, TheProgramLogsTheFourRegistrationsInOrderAtStartUp)
{
    // Declared before the process, so it is destroyed after it and the program never outlives its
    // display.
    rv::test::PrivateXServer xServer;
    if (xServer.display().isEmpty())
        GTEST_SKIP() << "Xvfb could not be started";
    QProcess app;
    app.setProcessEnvironment(xServer.environment());
    app.start(QStringLiteral(RV_APP_EXECUTABLE), {});
    ASSERT_TRUE(app.waitForStarted(10000));

    // Read all the while: a full pipe would stall the program.
    QString output;
    // Waits up to 200 ms, takes what standard error holds and returns true once the program has
    // ended. Both waits below therefore also finish when it exits early, instead of running to
    // their timeout.
    const auto drain = [&] {
        app.waitForReadyRead(200);
        output += QString::fromUtf8(app.readAllStandardError());
        return app.state() == QProcess::NotRunning;
    };
    // Ended once it is fully up, so that it can end cleanly.
    ASSERT_TRUE(rv::test::waitFor([&] {
        // drain() stands first, so each check empties the pipe before it looks for the window.
        return drain() || rv::test::windowIsMapped(xServer.display(), QStringLiteral("Rivvel Vantor"));
    })) << output.toStdString();
    ASSERT_TRUE(rv::test::waitFor(
        [&] { return drain() || rv::test::sessionLog().contains(QStringLiteral("  Machine: ")); }));
    rv::test::terminate(app);

    QStringList registered;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        // Warnings of the registry pass this filter too, so a mode registered twice would add
        // lines and fail the exact comparison below.
        if (line.contains(QLatin1String("ModeRegistry:")))
            registered.append(line.trimmed());
    }
    EXPECT_EQ(registered,
        QStringList({
            "ModeRegistry: Registered mode \"lines\" ( \"Paint Stripes\" )",
            "ModeRegistry: Registered mode \"paint-by-numbers-v5\" ( \"Paint Shapes\" )",
            "ModeRegistry: Registered mode \"paint-shades\" ( \"Paint Shades\" )",
            "ModeRegistry: Registered mode \"paint-shades-v2\" ( \"Shades V2 (WIP can be slow)\" )",
        }))
        << output.toStdString();
}
