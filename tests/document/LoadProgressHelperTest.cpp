/*
 * Checks how LoadProgressHelper turns stage weights, sub-progress and batch position into one
 * overall fraction, and which signals it emits on the way. Tests feed a fresh helper and, where
 * signals matter, attach a SignalLog whose take() splits the emissions by step. The expected lists
 * are ordered, so emitting the same signals in another order fails here even when the values are
 * right. The moc include at the end is needed because SignalLog is a Q_OBJECT class defined in a
 * .cpp file.
 */
#include <QMetaMethod>
#include <QSignalSpy>
#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <utility>

#include "document/LoadProgressHelper.h"

using rv::document::LoadProgressHelper;

namespace {

// Names follow the position: {5, 7} becomes s0 with weight 5 and s1 with weight 7.
QVariantList weightedStages(std::initializer_list<int> weights)
{
    QVariantList stages;
    int i = 0;
    for (const int w : weights)
        stages.append(QVariantMap {{"name", QStringLiteral("s%1").arg(i++)}, {"weight", w}});
    return stages;
}

// Names of the signals in the order they were emitted.
class SignalLog : public QObject
{
    Q_OBJECT

public:
    // Connects through the meta-object, so a signal added to the source is logged without a change
    // here. Starting at methodOffset() leaves out inherited signals such as QObject::destroyed.
    explicit SignalLog(QObject &source)
    {
        // The lookup goes by signature text, so renaming record() without this string gives index
        // -1 and no connection.
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("record()"));
        const QMetaObject *meta = source.metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            if (meta->method(i).methodType() == QMetaMethod::Signal)
                connect(&source, meta->method(i), this, slot);
        }
    }
    // Empties the log while handing it over, so the next call reports just what came after this
    // one.
    QStringList take() { return std::exchange(m_seen, {}); }

public slots:
    void record()
    {
        // sender() is null unless a signal is calling this slot, so record() can't be called by
        // hand.
        m_seen << QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name());
    }

private:
    QStringList m_seen;
};

}  // namespace

TEST(LoadProgressHelper, OverallProgressWeighsStagesAndBatch)
{
    LoadProgressHelper helper;
    helper.setStages(weightedStages({1, 2, 5, 85, 1, 1}));
    helper.beginStage(3, "Rendering");
    helper.setSubProgress(0.5);
    // Stages 0 to 2 weigh 1 + 2 + 5 = 8 and half of stage 3 adds 42.5: 50.5 of 95 is 0.5316.
    EXPECT_NEAR(helper.overallProgress(), 0.5316, 5e-5);

    helper.configureBatch(4);
    helper.setBatchIndex(1);
    // One whole file plus 0.5316 of the second, over four files: 1.5316 / 4 = 0.3829.
    EXPECT_NEAR(helper.overallProgress(), 0.3829, 5e-5);

    helper.setSubProgress(-1.0);
    EXPECT_NEAR(helper.overallProgress(), (8.0 / 95 + 1) / 4, 1e-12) << "unknown sub-progress adds nothing";
}

// An unguarded division by the total weight of 0 would give NaN, which fails the comparison as
// well.
TEST(LoadProgressHelper, ZeroTotalWeightGivesNoProgress)
{
    LoadProgressHelper helper;
    helper.setStages(weightedStages({0, 0}));
    helper.beginStage(1, {});
    helper.setSubProgress(0.9);
    EXPECT_EQ(helper.overallProgress(), 0.0);
}

TEST(LoadProgressHelper, StageListReadsNamesAndWeightsWithDefaults)
{
    LoadProgressHelper helper;
    helper.setStages({QVariantMap {{"name", "Parse"}, {"weight", 3}}, QVariantMap {}});
    const QVariantList stages = helper.stages();
    ASSERT_EQ(stages.size(), 2);
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(stages[0].toMap(), (QVariantMap {{"name", "Parse"}, {"weight", 3}}));
    EXPECT_EQ(stages[1].toMap(), (QVariantMap {{"name", ""}, {"weight", 1}}));
}

TEST(LoadProgressHelper, BeginStageAnnouncesAndOutOfRangeIsIgnored)
{
    LoadProgressHelper helper;
    helper.setStages(weightedStages({1, 1}));
    // Attached after setStages(), so the log starts without the signals of the setup.
    SignalLog log(helper);

    helper.beginStage(helper.stageCount(), "Nope");
    helper.beginStage(-1, "Nope");
    EXPECT_TRUE(log.take().isEmpty());
    EXPECT_FALSE(helper.active());

    helper.beginStage(0, "Loading");
    EXPECT_EQ(log.take(),
        (QStringList {"currentStageChanged", "subProgressChanged", "overallProgressChanged",
            "elapsedStageSecsChanged", "stageTextChanged", "activeChanged"}));
    EXPECT_TRUE(helper.active());
    // Same text and already active, so stageTextChanged and activeChanged drop out of the list.
    helper.beginStage(1, "Loading");
    EXPECT_EQ(log.take(),
        (QStringList {"currentStageChanged", "subProgressChanged", "overallProgressChanged",
            "elapsedStageSecsChanged"}));
}

TEST(LoadProgressHelper, LockedStagesKeepTheObjectIdle)
{
    LoadProgressHelper helper;
    helper.setStages(weightedStages({1}));
    helper.lockStages();
    helper.beginStage(0, "Quick");
    EXPECT_FALSE(helper.active());
    helper.unlockStages();
    helper.beginStage(0, "Slow");
    EXPECT_TRUE(helper.active());
    // A lock taken during a stage has to be released by finish(), or the next load would stay
    // idle.
    helper.lockStages();
    helper.finish();
    EXPECT_FALSE(helper.stagesLocked());
}

TEST(LoadProgressHelper, SubProgressIsCappedAndOnlyChangesAnnounce)
{
    LoadProgressHelper helper;
    helper.setStages(weightedStages({1}));
    SignalLog log(helper);
    helper.setSubProgress(0.3);
    helper.setStageText("ignored");
    EXPECT_TRUE(log.take().isEmpty()) << "nothing changes while inactive";
    EXPECT_EQ(helper.subProgress(), -1.0);

    helper.beginStage(0, {});
    log.take();
    helper.setSubProgress(1.7);
    EXPECT_EQ(helper.subProgress(), 1.0);
    EXPECT_EQ(log.take(), (QStringList {"subProgressChanged", "overallProgressChanged"}));
    helper.setSubProgress(1.0);
    EXPECT_TRUE(log.take().isEmpty());
    // A negative value is kept as given, not turned into -1.
    helper.setSubProgress(-0.5);
    EXPECT_EQ(helper.subProgress(), -0.5);
}

TEST(LoadProgressHelper, ClearingABatchResetsIndexAndCount)
{
    LoadProgressHelper helper;
    SignalLog log(helper);
    helper.configureBatch(1);
    EXPECT_TRUE(log.take().isEmpty()) << "no batch to clear";

    // Starting a batch announces the index although it was 0 before; clearing one announces it
    // just when it changes.
    helper.configureBatch(3);
    EXPECT_TRUE(helper.active());
    EXPECT_EQ(log.take(),
        (QStringList {"batchIndexChanged", "batchCountChanged", "overallProgressChanged", "activeChanged"}));
    helper.setBatchIndex(2);
    helper.setBatchIndex(2);
    EXPECT_EQ(log.take(), (QStringList {"batchIndexChanged", "overallProgressChanged"}));

    helper.configureBatch(1);
    EXPECT_EQ(helper.batchIndex(), 0);
    EXPECT_EQ(helper.batchCount(), 0);
    EXPECT_EQ(log.take(), (QStringList {"batchIndexChanged", "batchCountChanged"}));

    helper.configureBatch(3);
    log.take();
    helper.configureBatch(0);
    EXPECT_EQ(log.take(), QStringList {"batchCountChanged"}) << "index already 0: only the count changes";
}

TEST(LoadProgressHelper, FinishAlwaysAnnouncesAndKeepsTheTexts)
{
    LoadProgressHelper helper;
    SignalLog log(helper);
    // Even an idle helper without stages announces these five; the batch signals are absent
    // because no batch was set.
    helper.finish();
    EXPECT_EQ(log.take(),
        (QStringList {"currentStageChanged", "subProgressChanged", "overallProgressChanged", "stagesChanged",
            "activeChanged"}));
    EXPECT_FALSE(helper.active());

    helper.setStages(weightedStages({1, 1}));
    helper.setHeading("Batch");
    helper.beginStage(1, "Writing");
    helper.configureBatch(2);
    helper.setBatchIndex(1);
    helper.finish();
    EXPECT_EQ(helper.stageCount(), 0);
    EXPECT_EQ(helper.currentStage(), -1);
    EXPECT_EQ(helper.batchCount(), 0);
    EXPECT_EQ(helper.heading(), "Batch");
    EXPECT_EQ(helper.stageText(), "Writing");
}

// The counterpart of finish(), which drops the stages and keeps the texts.
TEST(LoadProgressHelper, ResetClearsTextsButKeepsStages)
{
    LoadProgressHelper helper;
    helper.setStages(weightedStages({1, 1}));
    helper.setHeading("Doc");
    helper.beginStage(0, "Parse");
    helper.reset();
    EXPECT_EQ(helper.stageCount(), 2);
    EXPECT_TRUE(helper.heading().isEmpty());
    EXPECT_TRUE(helper.stageText().isEmpty());
    EXPECT_FALSE(helper.active());
}

TEST(LoadProgressHelper, HeadingIsStoredAndAnnouncedWhileIdle)
{
    LoadProgressHelper helper;
    QSignalSpy spy(&helper, &LoadProgressHelper::headingChanged);
    // setProperty() returns true just for a declared property, so this also checks that QML can
    // write it. The equal value set next emits nothing.
    EXPECT_TRUE(helper.setProperty("heading", "Generating: a.gcode (file 1 of 2)"));
    helper.setHeading("Generating: a.gcode (file 1 of 2)");
    EXPECT_EQ(helper.heading(), "Generating: a.gcode (file 1 of 2)");
    EXPECT_EQ(spy.count(), 1);
}

#include "LoadProgressHelperTest.moc"
