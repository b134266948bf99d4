#include "app/SupportBundle.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <array>

#include "app/LogRedaction.h"
#include "app/RvSupportStore.h"
#include "base/FileReplacing.h"
#include "document/ZipArchiveWriter.h"

namespace rv::app {

namespace {

constexpr std::array kAllowedEnvironmentKeys {
    "appVersion", "os", "arch", "hardwareModel", "qt", "display", "machine", "featureLevel"};

struct SliceFile
{
    const char *archivePath;
    QString (*sourcePath)(const QString &root);
    qint64 maxBytes;
    bool cutToWholeLine;
    // A log: redacted again when packed, since a previous run may have
    // written it under older rules.
    bool isLog;
};

const std::array kSliceFiles {
    SliceFile {"support/trace.jsonl", &RvSupportStore::tracePath, 262'144, true, false},
    SliceFile {"support/session.log", &RvSupportStore::sessionLogPath, 262'144, false, true},
    SliceFile {"support/session.prev.log", &RvSupportStore::previousSessionLogPath, 131'072, false, true},
};

// A path of at least two parts where a path may begin, as a redacted log
// writes it ("~/a.svg", "/tmp/x/b.svg", "file:///tmp/c.svg"); a quoted one
// (as Qt's debug output writes text) to its closing quote, blanks and all;
// an unquoted one through blanks while the next word goes on with a "/"
// ("/tmp/My Files/a.svg"). Web addresses ("http://host/x") are not paths.
const QRegularExpression &pathInLog()
{
    static const QRegularExpression path(
        QStringLiteral(
            R"((?<=\x22)(?:~|/[^/\x22\r\n]+)/[^\x22\r\n]*(?=\x22))"
            R"(|(?:^|(?<=[\s\x22'=:;,(\[{<>|]|file://))(?:~|/[^/\s\x22',;:)\]}]+)(?:/[^/\s\x22',;:)\]}]*)+)"
            R"((?: [^/\s\x22',;:)\]}]+(?:/[^/\s\x22',;:)\]}]*)+)*)"),
        QRegularExpression::MultilineOption);
    return path;
}

// The log with the path of every file outside `projectFiles` replaced by
// "<other file>": what other documents the session opened is not the project's.
QByteArray limitedToFiles(const QByteArray &log, const QStringList &projectFiles)
{
    QString text = QString::fromUtf8(log);
    // The project's own paths, as the log writes them, are kept: set aside
    // first, longest first, so a path that begins another is not cut.
    QStringList own;
    for (const QString &file : projectFiles)
        if (!file.isEmpty())
            own << redactLogText(file);
    std::sort(own.begin(), own.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    own.removeDuplicates();
    const auto token = [](qsizetype i) { return QStringLiteral("\x01%1\x01").arg(i); };
    for (qsizetype i = 0; i < own.size(); ++i)
        text.replace(own[i], token(i));
    text.replace(pathInLog(), QStringLiteral("<other file>"));
    for (qsizetype i = 0; i < own.size(); ++i)
        text.replace(token(i), own[i]);
    return text.toUtf8();
}

bool isAllowedEnvironmentKey(const QString &key)
{
    return std::any_of(kAllowedEnvironmentKeys.begin(), kAllowedEnvironmentKeys.end(),
        [&key](const char *allowed) { return key == QLatin1String(allowed); });
}

QByteArray manifest(const QVariantMap &environment)
{
    QVariantMap allowed;
    int dropped = 0;
    for (auto it = environment.cbegin(); it != environment.cend(); ++it) {
        if (isAllowedEnvironmentKey(it.key()))
            allowed.insert(it.key(), it.value());
        else
            ++dropped;
    }
    QJsonObject object = redactJsonValue(QJsonObject::fromVariantMap(allowed)).toObject();
    object.insert(QStringLiteral("droppedEnvKeys"), dropped);
    object.insert(QStringLiteral("supportInfoVersion"), 1);
    object.insert(QStringLiteral("captured"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// The last maxBytes of the file; a cut trace starts at its first whole line.
QByteArray readTail(const QString &path, qint64 maxBytes, bool cutToWholeLine)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const bool longer = file.size() > maxBytes;
    if (longer)
        file.seek(file.size() - maxBytes);
    QByteArray bytes = file.read(maxBytes);
    if (longer && cutToWholeLine) {
        const qsizetype newline = bytes.indexOf('\n');
        if (newline >= 0 && newline < bytes.size() - 1)
            bytes.remove(0, newline + 1);
    }
    return bytes;
}

}  // namespace

QJsonValue redactJsonValue(const QJsonValue &value)
{
    if (value.isString())
        return redactLogText(value.toString());
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue &element : value.toArray())
            array.append(redactJsonValue(element));
        return array;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = redactJsonValue(it.value());
        return object;
    }
    return value;
}

namespace {

// A failure of the archive is recorded on the file, which then keeps the
// destination as it was.
void writeSlice(rv::base::FileReplacer &file, const QList<SupportSliceEntry> &slice)
{
    rv::document::ZipArchiveWriter writer(file.device());
    if (!writer.open() || !writer.addDirectory(QStringLiteral("support"))) {
        file.setFailed(writer.lastError());
        return;
    }
    for (const SupportSliceEntry &entry : slice) {
        if (!entry.archivePath.isEmpty() && !writer.addFile(entry.archivePath, entry.contents)) {
            file.setFailed(writer.lastError());
            return;
        }
    }
    if (!writer.finalize())
        file.setFailed(writer.lastError());
}

}  // namespace

QList<SupportSliceEntry> collectSupportSlice(const QString &root, const QVariantMap &environment)
{
    QList<SupportSliceEntry> slice {{QStringLiteral("support/manifest.json"), manifest(environment)}};
    for (const SliceFile &file : kSliceFiles) {
        QByteArray bytes = readTail(file.sourcePath(root), file.maxBytes, file.cutToWholeLine);
        if (file.isLog)
            bytes = redactLogText(QString::fromUtf8(bytes)).toUtf8();
        if (!bytes.isEmpty())
            slice.append({QString::fromLatin1(file.archivePath), bytes});
    }
    return slice;
}

QList<SupportSliceEntry> collectProjectSupportSlice(
    const QString &root, const QVariantMap &environment, const QStringList &projectFiles)
{
    QList<SupportSliceEntry> slice = collectSupportSlice(root, environment);
    for (SupportSliceEntry &entry : slice) {
        const auto log
            = std::find_if(kSliceFiles.begin(), kSliceFiles.end(), [&entry](const SliceFile &file) {
                  return file.isLog && entry.archivePath == QLatin1String(file.archivePath);
              });
        if (log != kSliceFiles.end())
            entry.contents = limitedToFiles(entry.contents, projectFiles);
    }
    return slice;
}

bool writeSupportBundle(
    const QString &root, const QVariantMap &environment, const QString &destination, QString *errorString)
{
    rv::base::FileReplacer file(destination);
    if (!file.hasFailed())
        writeSlice(file, collectSupportSlice(root, environment));
    return file.finalize(errorString);
}

QString supportBundleFolder()
{
    for (const QString &folder : {QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
             QStandardPaths::writableLocation(QStandardPaths::HomeLocation)}) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::currentPath();
}

}  // namespace rv::app
