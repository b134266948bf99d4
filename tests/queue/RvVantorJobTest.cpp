// The job record: its manifest written and read back, the reader's
// refusals and defaults, the label and the change signals QML relies on.
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "QueueFixture.h"
#include "queue/QueueFiles.h"

namespace rv::test {
namespace {

// Builds a job whose values mostly differ from what the reader falls back to, so a key lost on the
// way shows up as a difference. The id is new on each call, so two jobs from here don't compare
// equal.
std::unique_ptr<queue::RvVantorJob> fullJob()
{
    auto owned = std::make_unique<queue::RvVantorJob>();
    queue::RvVantorJob &job = *owned;
    job.id = QUuid::createUuid();
    job.jobName = "Order 7";
    // Eight bytes, counting both line ends; the manifest's csvBytes is checked against this.
    job.csvData = "a,b\n1,2\n";
    job.templateData = "<svg/>";
    job.paperWmm = 210;
    job.paperHmm = 297;
    job.marginTopMm = 1;
    job.marginRightMm = 2;
    job.marginBottomMm = 3;
    job.marginLeftMm = 4;
    job.requestedFont = "EMSAllure";
    job.autoProcess = false;
    // The offset is deliberate: 10:20 at +02:00 has to be written as 08:20 UTC, with the
    // milliseconds kept.
    job.createdAt = QDateTime::fromString("2026-12-01T10:20:30.456+02:00", Qt::ISODateWithMs);
    job.state = JobState::AwaitingPlot;
    job.failureReason = "late";
    job.retryCount = 2;
    job.generatedGCodePath = "g.nc";
    job.uploadedSdFileName = "card.gcode";
    job.kind = Kind::GCodeUpload;
    job.origin = queue::RvVantorJob::Origin::Shopify;
    // A missing or out-of-range value reads as 2, so 1 shows that the stored number was really
    // read.
    job.uploadOrigin = 1;
    job.gcodePath = "card.gcode";
    job.autoStartPlot = true;
    job.requiresManualPlot = true;
    job.awaitPlotPress = true;
    job.transport = 1;
    job.payloadReady = true;  // in memory only
    return owned;
}

TEST(RvVantorJobManifest, WritesTwentyFiveKeysAndReadsThePersistedFieldsBack)
{
    const auto owned = fullJob();
    const queue::RvVantorJob &job = *owned;
    const QJsonObject manifest = job.toManifestJson();
    // Pins the number of keys, so a key added to or dropped from the manifest fails here even if
    // no other line checks it.
    EXPECT_EQ(manifest.size(), 25);
    EXPECT_EQ(manifest.value("schemaVersion").toInt(), 3);
    EXPECT_EQ(manifest.value("createdAt").toString(), "2026-12-01T08:20:30.456Z");
    EXPECT_EQ(manifest.value("state").toString(), "AwaitingPlot");
    EXPECT_EQ(manifest.value("kind").toString(), "GCodeUpload");
    EXPECT_EQ(manifest.value("id").toString(), job.idString());
    EXPECT_TRUE(manifest.value("hasTemplate").toBool());
    EXPECT_EQ(manifest.value("csvBytes").toInt(), 8);
    EXPECT_EQ(manifest.value("templateBytes").toInt(), 6);
    EXPECT_EQ(manifest.value("origin").toInt(), 1);

    const auto back = queue::RvVantorJob::fromManifestJson(manifest);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toManifestJson().value("createdAt"), manifest.value("createdAt"));
    // Payload bytes live in the folder's files, not in the manifest.
    QJsonObject expected = manifest;
    // These three are worked out from the payload in memory. The job read back has none, so
    // writing it again gives false and zeros where the first manifest had true, 8 and 6.
    expected["hasTemplate"] = false;
    expected["csvBytes"] = 0;
    expected["templateBytes"] = 0;
    EXPECT_EQ(back->toManifestJson(), expected);
    EXPECT_FALSE(back->payloadReady);
}

TEST(RvVantorJobManifest, ReaderRefusesAndDefaultsAsStoredFilesNeed)
{
    struct Case
    {
        const char *what;
        std::function<void(QJsonObject &)> edit;
        bool accepted;
        // Left empty for refused manifests and called only when a job came back.
        std::function<void(const queue::RvVantorJob &)> check = {};
    };
    const Case cases[] = {
        {"schema 1", [](QJsonObject &m) { m["schemaVersion"] = 1; }, false},
        {"schema 4", [](QJsonObject &m) { m["schemaVersion"] = 4; }, false},
        {"schema as text", [](QJsonObject &m) { m["schemaVersion"] = "3"; }, false},
        {"schema missing", [](QJsonObject &m) { m.remove("schemaVersion"); }, false},
        {"version 2 without kind is a merge",
            [](QJsonObject &m) {
                // The base manifest says GCodeUpload, so Merge can't come from it. The next case
                // leaves that kind in place and still expects Merge, as version 2 doesn't read the
                // key.
                m["schemaVersion"] = 2;
                m.remove("kind");
            },
            true, [](const queue::RvVantorJob &j) { EXPECT_EQ(j.kind, Kind::Merge); }},
        {"version 2 ignores a kind", [](QJsonObject &m) { m["schemaVersion"] = 2; }, true,
            [](const queue::RvVantorJob &j) { EXPECT_EQ(j.kind, Kind::Merge); }},
        {"version 3 without kind", [](QJsonObject &m) { m.remove("kind"); }, false},
        {"unknown kind", [](QJsonObject &m) { m["kind"] = "merge"; }, false},
        {"null id", [](QJsonObject &m) { m["id"] = QUuid().toString(QUuid::WithoutBraces); }, false},
        {"bad id", [](QJsonObject &m) { m["id"] = "not-a-uuid"; }, false},
        {"state Plotting", [](QJsonObject &m) { m["state"] = "Plotting"; }, true,
            [](const queue::RvVantorJob &j) { EXPECT_EQ(j.state, JobState::Plotting); }},
        {"state in other case", [](QJsonObject &m) { m["state"] = "plotting"; }, false},
        {"state as number", [](QJsonObject &m) { m["state"] = 7; }, false},
        {"state as number text", [](QJsonObject &m) { m["state"] = "7"; }, false},
        {"date without milliseconds", [](QJsonObject &m) { m["createdAt"] = "2026-12-01T08:20:30Z"; }, true,
            [](const queue::RvVantorJob &j) {
                // The base carries .456, so a zero fraction here shows that the edited text was
                // parsed; the trailing Z makes it UTC.
                EXPECT_EQ(j.createdAt, QDateTime(QDate(2026, 12, 1), QTime(8, 20, 30), Qt::UTC));
            }},
        {"day.month.year date", [](QJsonObject &m) { m["createdAt"] = "01.12.2026"; }, false},
        {"date missing", [](QJsonObject &m) { m.remove("createdAt"); }, false},
        {"upload origin 5", [](QJsonObject &m) { m["uploadOrigin"] = 5; }, true,
            [](const queue::RvVantorJob &j) { EXPECT_EQ(j.uploadOrigin, 2); }},
        {"upload origin -1", [](QJsonObject &m) { m["uploadOrigin"] = -1; }, true,
            [](const queue::RvVantorJob &j) { EXPECT_EQ(j.uploadOrigin, 2); }},
        {"upload origin 0", [](QJsonObject &m) { m["uploadOrigin"] = 0; }, true,
            [](const queue::RvVantorJob &j) { EXPECT_EQ(j.uploadOrigin, 0); }},
        {"defaults for missing keys",
            [](QJsonObject &m) {
                // Removing marginsMm takes all four margins at once.
                for (const char *key : {"autoProcess", "marginsMm", "uploadOrigin", "retryCount", "paperWmm"})
                    m.remove(key);
                m["jobName"] = 12;  // wrong type reads as missing
            },
            true,
            [](const queue::RvVantorJob &j) {
                EXPECT_TRUE(j.autoProcess);
                // A missing margin reads as -1, which stays distinct from a real margin of zero,
                // while a missing paper width reads as 0.
                EXPECT_EQ(j.marginTopMm, -1);
                EXPECT_EQ(j.marginLeftMm, -1);
                EXPECT_EQ(j.uploadOrigin, 2);
                EXPECT_EQ(j.retryCount, 0);
                EXPECT_EQ(j.paperWmm, 0);
                EXPECT_EQ(j.jobName, "");
            }},
    };
    const QJsonObject base = fullJob()->toManifestJson();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case edits its own copy, so one case's removed or changed keys don't reach the
        // next.
        QJsonObject manifest = base;
        c.edit(manifest);
        const auto job = queue::RvVantorJob::fromManifestJson(manifest);
        // Being an ASSERT, a wrong verdict ends the whole test, and the cases after it don't run;
        // the trace names the one that failed.
        ASSERT_EQ(job != nullptr, c.accepted);
        if (job && c.check)
            c.check(*job);
    }
}

TEST(RvVantorJob, MetaLabelCountsDataRowsWhenUnnamed)
{
    queue::RvVantorJob job;
    // Four lines, less the header, make three rows; the line end after C doesn't count as a
    // further row.
    job.csvData = "name\nA\nB\nC\n";
    job.templateData = "<svg/>";
    EXPECT_EQ(job.metaLabel(), "3 rows × template.svg");
    job.templateData.clear();
    EXPECT_EQ(job.metaLabel(), "3 rows from Vantor");
    job.csvData = "name\nA\n";
    EXPECT_EQ(job.metaLabel(), "1 row from Vantor");
    job.templateData = "<svg/>";
    EXPECT_EQ(job.metaLabel(), "1 row × template.svg");
    job.templateData.clear();
    // A header alone gives zero rows, and zero takes the plural.
    job.csvData = "name\n";
    EXPECT_EQ(job.metaLabel(), "0 rows from Vantor");
    // A job name replaces the whole label, row count included.
    job.jobName = "Order 7";
    EXPECT_EQ(job.metaLabel(), "Order 7");
}

TEST(RvVantorJob, SettersSignalOnlyOnChange)
{
    queue::RvVantorJob job;
    QSignalSpy meta(&job, &queue::RvVantorJob::metaChanged);
    QSignalSpy hold(&job, &queue::RvVantorJob::holdReasonChanged);
    QSignalSpy transport(&job, &queue::RvVantorJob::transportAvailabilityChanged);

    // Goes through the property system, as QML does. The field is read directly at the end, which
    // proves that the write reached the member and didn't just create a dynamic property.
    job.setProperty("jobName", QString());
    job.setHoldReason(QString());
    // All three flags start false, so this call changes nothing.
    job.setTransportAvailability(false, false, false);
    // Counts can't be negative, so a sum of zero means that none of the three signals fired.
    EXPECT_EQ(meta.count() + hold.count() + transport.count(), 0);

    job.setProperty("jobName", "New");
    job.setHoldReason("Waiting");
    // The repeated calls carry the same values, so each spy must still stand at one.
    job.setHoldReason("Waiting");
    job.setTransportAvailability(true, true, false);
    job.setTransportAvailability(true, true, false);
    EXPECT_EQ(meta.count(), 1);
    EXPECT_EQ(hold.count(), 1);
    EXPECT_EQ(transport.count(), 1);
    EXPECT_EQ(job.jobName, "New");
}

TEST(WriteJsonAtomically, ReplacesTheTargetOrLeavesItAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("index.json");
    ASSERT_TRUE(queue::writeJsonAtomically(path, QJsonObject {{"order", 1}}));
    // The first write creates the file and this one has to replace it; reading back 2 shows that
    // an existing target doesn't block the write.
    ASSERT_TRUE(queue::writeJsonAtomically(path, QJsonObject {{"order", 2}}));
    EXPECT_EQ(QJsonDocument::fromJson(readFileBytes(path)).object().value("order").toInt(), 2);
    // Hidden files are listed as well, so a leftover temporary with a leading dot would be
    // counted; the one entry allowed is index.json itself.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary left";

    // The parent folder doesn't exist and isn't created for the caller: the write reports failure
    // instead.
    EXPECT_FALSE(queue::writeJsonAtomically(dir.filePath("missing/index.json"), QJsonObject {}));
}

}  // namespace
}  // namespace rv::test
