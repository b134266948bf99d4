#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace rv::app {

struct SupportSliceEntry
{
    QString archivePath;
    QByteArray contents;
};

// The manifest and the tails of the trace and both session logs of a support
// folder, in archive order. Missing files are left out; the manifest is
// always there. Every string of the manifest is redacted and only the
// allowed environment keys are written.
QList<SupportSliceEntry> collectSupportSlice(const QString &root, const QVariantMap &environment);
// The slice a project bundle carries: the same, with the logs limited to the
// project: every path of a file not among projectFiles reads "<other file>".
QList<SupportSliceEntry> collectProjectSupportSlice(
    const QString &root, const QVariantMap &environment, const QStringList &projectFiles);

// Strings redacted, arrays and objects walked, other values kept.
QJsonValue redactJsonValue(const QJsonValue &value);

// Writes the folder entry "support/" and the slice as a ZIP at destination.
// Nothing stands at the destination unless the whole archive was written;
// on failure errorString (when given) names the file and the cause.
[[nodiscard]] bool writeSupportBundle(const QString &root, const QVariantMap &environment,
    const QString &destination, QString *errorString = nullptr);

// Where a bundle is proposed: the user's download folder, or home when
// there is none, or the working folder when neither exists. A proposed
// folder must exist: a file dialog shown on a missing one lists another.
QString supportBundleFolder();

}  // namespace rv::app
