/*
 * Converts a job to and from its manifest, builds its label and changes the fields QML watches.
 * The setters store a new value before they signal it and stay silent when nothing changed.
 * toManifestJson and fromManifestJson have to agree on each key they share and on its form: state
 * and kind travel as enum key names, origin as a number. The CSV and template bytes themselves
 * stay out of the manifest, so a job read back has both empty until they are filled in separately.
 */
#include "queue/RvVantorJob.h"

#include <QJsonValue>
#include <QMetaEnum>

#include "document/CsvDataRows.h"

namespace rv::queue {

namespace {

// Works for enums registered with Q_ENUM. A value without a key gives an empty string, which
// enumFromKey refuses later. Renaming an enum key changes what is written and makes manifests with
// the old name unreadable.
template <typename Enum> QString keyName(Enum value)
{
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(static_cast<int>(value)));
}

// Exact key spelling only: no numbers, no other letter case, no scope prefix.
template <typename Enum> std::optional<Enum> enumFromKey(const QString &key)
{
    // An empty key, as from a missing manifest entry, matches nothing and ends in nullopt.
    const QMetaEnum meta = QMetaEnum::fromType<Enum>();
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (key == QLatin1String(meta.key(i)))
            return static_cast<Enum>(meta.value(i));
    }
    return std::nullopt;
}

}  // namespace

// A job name wins over everything; without one the label comes from the CSV row count. Three rows
// give "3 rows × template.svg" with a template and "3 rows from Vantor" without.
QString RvVantorJob::metaLabel() const
{
    if (!jobName.isEmpty())
        return jobName;
    const int rows = rv::document::countCsvDataRows(csvData);
    if (!templateData.isEmpty()) {
        // The outer arg fills the lowest placeholder left. In the plural the inner arg has already
        // used %1, so "%1 rows × %2" becomes "3 rows × %2" and the name lands in %2; the singular
        // text has just %1 for it.
        return (rows == 1 ? tr("1 row × %1") : tr("%1 rows × %2").arg(rows))
            .arg(QStringLiteral("template.svg"));
    }
    return rows == 1 ? tr("1 row from Vantor") : tr("%1 rows from Vantor").arg(rows);
}

// metaLabel depends on the name too and shares this signal, so QML reads both again.
void RvVantorJob::setJobName(const QString &name)
{
    if (name == jobName)
        return;
    jobName = name;
    emit metaChanged();
}

void RvVantorJob::setFailureReason(const QString &reason)
{
    if (reason == failureReason)
        return;
    failureReason = reason;
    emit metaChanged();
}

void RvVantorJob::setTransport(int code)
{
    if (code == transport)
        return;
    transport = code;
    emit metaChanged();
}

void RvVantorJob::setRequiresManualPlot(bool required)
{
    if (required == requiresManualPlot)
        return;
    requiresManualPlot = required;
    emit metaChanged();
}

// The hold reason has a signal of its own, so a change of it doesn't make QML read the label and
// the other meta properties again. It isn't part of the manifest.
void RvVantorJob::setHoldReason(const QString &reason)
{
    if (reason == holdReason)
        return;
    holdReason = reason;
    emit holdReasonChanged();
}

// The three flags share one signal, sent after all are stored, so a listener never sees a
// half-updated set.
void RvVantorJob::setTransportAvailability(bool usb, bool wifi, bool waiting)
{
    if (usb == canUploadUsb && wifi == canUploadWifi && waiting == waitingForTransport)
        return;
    canUploadUsb = usb;
    canUploadWifi = wifi;
    waitingForTransport = waiting;
    emit transportAvailabilityChanged();
}

QJsonObject RvVantorJob::toManifestJson() const
{
    const QJsonObject margins {
        {"top", marginTopMm},
        {"right", marginRightMm},
        {"bottom", marginBottomMm},
        {"left", marginLeftMm},
    };
    // createdAt must keep this UTC form with milliseconds, as the reader parses the same format.
    // hasTemplate, csvBytes and templateBytes describe the payloads and aren't read back by
    // fromManifestJson.
    QJsonObject manifest {
        {"schemaVersion", kManifestSchemaVersion},
        {"id", idString()},
        {"jobName", jobName},
        {"createdAt", createdAt.toUTC().toString(Qt::ISODateWithMs)},
        {"state", keyName(state)},
        {"failureReason", failureReason},
        {"retryCount", retryCount},
        {"paperWmm", paperWmm},
        {"paperHmm", paperHmm},
        {"marginsMm", margins},
        {"requestedFont", requestedFont},
        {"autoProcess", autoProcess},
        {"hasTemplate", !templateData.isEmpty()},
        {"csvBytes", static_cast<qint64>(csvData.size())},
        {"templateBytes", static_cast<qint64>(templateData.size())},
        {"generatedGCodePath", generatedGCodePath},
        {"uploadedSdFileName", uploadedSdFileName},
        {"kind", keyName(kind)},
        {"gcodePath", gcodePath},
        {"autoStartPlot", autoStartPlot},
        {"requiresManualPlot", requiresManualPlot},
        {"awaitPlotPress", awaitPlotPress},
        {"transport", transport},
        {"origin", static_cast<int>(origin)},
        {"uploadOrigin", uploadOrigin},
    };
    // Written only while set, so the manifests of every other job stay as
    // they were and a reader that doesn't know the key loses nothing else.
    if (uploadCheckPending)
        manifest.insert("uploadCheckPending", true);
    if (furtherFilesQueued)
        manifest.insert("furtherFilesQueued", true);
    return manifest;
}

std::unique_ptr<RvVantorJob> RvVantorJob::fromManifestJson(const QJsonObject &manifest)
{
    // A missing or non-numeric version reads as -1 and is refused, as is any version above 3.
    const int schema = manifest.value("schemaVersion").toInt(-1);
    if (schema != 2 && schema != 3)
        return nullptr;

    auto job = std::make_unique<RvVantorJob>();
    // A bad id, createdAt or state, and in version 3 a bad kind, refuses the whole manifest. The
    // other fields fall back to a default instead.
    job->id = QUuid::fromString(manifest.value("id").toString());
    if (job->id.isNull())
        return nullptr;
    job->jobName = manifest.value("jobName").toString();

    job->createdAt = QDateTime::fromString(manifest.value("createdAt").toString(), Qt::ISODateWithMs);
    if (!job->createdAt.isValid())
        return nullptr;
    // A time written with another offset is brought to UTC as well: 12:00+02:00 becomes 10:00.
    job->createdAt = job->createdAt.toUTC();

    const auto state = enumFromKey<JobState>(manifest.value("state").toString());
    if (!state)
        return nullptr;
    job->state = *state;

    job->failureReason = manifest.value("failureReason").toString();
    job->retryCount = manifest.value("retryCount").toInt(0);
    job->paperWmm = manifest.value("paperWmm").toDouble(0);
    job->paperHmm = manifest.value("paperHmm").toDouble(0);
    const QJsonObject margins = manifest.value("marginsMm").toObject();
    // A missing margin reads as -1, the field's own default, which keeps it apart from a real
    // margin of 0. Without "marginsMm" the object is empty and all four become -1.
    job->marginTopMm = margins.value("top").toDouble(-1);
    job->marginRightMm = margins.value("right").toDouble(-1);
    job->marginBottomMm = margins.value("bottom").toDouble(-1);
    job->marginLeftMm = margins.value("left").toDouble(-1);
    job->requestedFont = manifest.value("requestedFont").toString();
    // Missing means true here, as in the field's default; the flags read further down default to
    // false.
    job->autoProcess = manifest.value("autoProcess").toBool(true);
    job->generatedGCodePath = manifest.value("generatedGCodePath").toString();
    job->uploadedSdFileName = manifest.value("uploadedSdFileName").toString();

    // Version 2 knew only merge jobs and wrote no kind.
    if (schema == 3) {
        // A version 2 manifest skips this and keeps the default kind, Merge.
        const auto kind = enumFromKey<Kind>(manifest.value("kind").toString());
        if (!kind)
            return nullptr;
        job->kind = *kind;
    }

    job->gcodePath = manifest.value("gcodePath").toString();
    job->autoStartPlot = manifest.value("autoStartPlot").toBool(false);
    job->requiresManualPlot = manifest.value("requiresManualPlot").toBool(false);
    job->uploadCheckPending = manifest.value("uploadCheckPending").toBool(false);
    job->awaitPlotPress = manifest.value("awaitPlotPress").toBool(false);
    job->furtherFilesQueued = manifest.value("furtherFilesQueued").toBool(false);
    job->transport = manifest.value("transport").toInt(0);
    job->origin = static_cast<Origin>(manifest.value("origin").toInt(0));
    const int uploadOrigin = manifest.value("uploadOrigin").toInt(2);
    // Anything but 0 or 1 counts as automation: a stored 7 and a missing key both give 2.
    job->uploadOrigin = uploadOrigin == 0 || uploadOrigin == 1 ? uploadOrigin : 2;
    return job;
}

}  // namespace rv::queue
