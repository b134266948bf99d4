/*
 * Drives the load of a project bundle from the opening of the device to the last extracted blob.
 * load() checks the declared sizes, reads and validates the metadata, migrates it if it is old,
 * fills the inherited result fields and then runs the extraction steps in a fixed order. Later
 * steps depend on fields set by earlier ones, so that order matters. Failures collect in errors
 * and leave through fail(), while lesser losses end up in warnings or the log.
 */
#include "project/ProjectBundleLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QTemporaryDir>

#include "base/FileReplacing.h"
#include "document/ZipArchiveReader.h"
#include "project/BundleJson.h"
#include "project/ProjectLog.h"
#include "project/ProjectMigrations.h"

namespace rv::project {

namespace {

using namespace bundlejson;

constexpr qint64 kBytesPerMegabyte = 1'048'576;

int parseDocumentMode(const QJsonValue &value)
{
    // Exact names only: anything else, "SingleFile" included, is a single file.
    static const QStringList kModes {QStringLiteral("FileBatch"), QStringLiteral("MergeBatch"),
        QStringLiteral("FlowDocument"), QStringLiteral("FlowMerge")};
    // An unknown name gives index -1 and so mode 0; "MergeBatch" at index 1 gives 2.
    return int(kModes.indexOf(value.toString())) + 1;
}

}  // namespace

// The temporary folder is made here, but whether that worked is only asked when a path in it is
// needed.
ProjectBundleLoader::ProjectBundleLoader(QIODevice *source, QObject *parent)
    : QObject(parent)
    , m_source(source)
    , m_extractionFolder(std::make_unique<QTemporaryDir>())
{ }

ProjectBundleLoader::~ProjectBundleLoader() = default;

std::unique_ptr<QTemporaryDir> ProjectBundleLoader::takeExtractionFolder()
{
    // From here on extractionFolderPath() is empty, so any further extraction through this loader
    // fails to write.
    return std::move(m_extractionFolder);
}

QString ProjectBundleLoader::extractionFolderPath() const
{
    return m_extractionFolder && m_extractionFolder->isValid() ? m_extractionFolder->path() : QString();
}

bool ProjectBundleLoader::fail()
{
    // Callers append their reason to errors first, because the signal carries the whole list, one
    // message to a line.
    emit loadError(errors.join(QLatin1Char('\n')));
    return false;
}

bool ProjectBundleLoader::load()
{
    errors.clear();
    warnings.clear();
    editorTemplates.clear();
    emit loadProgress(0, QStringLiteral("Opening project file..."));

    // A device that is already open for reading is used as it is; otherwise it is opened here.
    const bool opened
        = m_source && ((m_source->isOpen() && m_source->isReadable()) || m_source->open(QIODevice::ReadOnly));
    if (!opened) {
        errors.append(QStringLiteral("Could not open project file for reading"));
        return fail();
    }

    if (!expansionWithinLimits())
        return fail();

    emit loadProgress(10, QStringLiteral("Reading metadata..."));
    QJsonObject root = readJsonEntry(QStringLiteral("meta.json"));
    // A missing, oversized or unparsable entry all come back as an empty object. If
    // readJsonEntry() gave a reason, it stands before this general message.
    if (root.isEmpty()) {
        errors.append(QStringLiteral("Could not read project metadata"));
        return fail();
    }
    if (!validateMeta(objectOf(root, QStringLiteral("meta"))))
        return fail();

    const int version = intOf(objectOf(root, QStringLiteral("meta")), QStringLiteral("formatVersion"), 0);
    // Migration replaces the whole root, so the version is read again from the result, and
    // everything below sees only migrated data.
    if (version < kNewestFormatVersion) {
        if (version <= 2)
            qCInfo(logProject).nospace()
                << "Migrating .rvsp from v" << version << " to v" << kNewestFormatVersion;
        root = migrateProjectToV9(root, version);
        formatVersion = intOf(objectOf(root, QStringLiteral("meta")), QStringLiteral("formatVersion"), 0);
    }
    meta = objectOf(root, QStringLiteral("meta"));

    emit loadProgress(30, QStringLiteral("Loading settings..."));
    settings = objectOf(root, QStringLiteral("settings"));
    emit loadProgress(50, QStringLiteral("Loading tools..."));
    toolGrouping = objectOf(root, QStringLiteral("toolGrouping"));
    palette = objectOf(root, QStringLiteral("palette"));
    toolAssignments = objectOf(root, QStringLiteral("toolAssignments"));
    // This has to run before the extraction: readSnapshots() needs documentMode, and the digest
    // and blob steps need the entry names and lists set here.
    readDocumentFields(root);

    emit loadProgress(60, QStringLiteral("Extracting files..."));
    snapshots.clear();
    placeholderIndices.clear();
    // Templates are read before the snapshots because snapshotFailed() looks in editorTemplates
    // for a page it could rebuild.
    if (root.contains(QStringLiteral("editorEntries")))
        readEditorEntries(arrayOf(root, QStringLiteral("editorEntries")));
    const QJsonValue snapshotArray = root.value(QStringLiteral("snapshots"));
    // Of the extraction steps, only this one can fail the load; the others leave their part out
    // and carry on.
    if (snapshotArray.isArray() && !readSnapshots(snapshotArray.toArray()))
        return fail();
    if (root.contains(QStringLiteral("merge")))
        readMerge(root.value(QStringLiteral("merge")));
    if (!flowDigestZipEntry.isEmpty())
        readFlowDigest();
    if (!templateEntries.isEmpty())
        readTemplateBlobs();
    if (!resolvedEntries.isEmpty())
        readResolvedBlobs();

    emit loadProgress(100, QStringLiteral("Complete"));
    return true;
}

bool ProjectBundleLoader::expansionWithinLimits()
{
    rv::document::ZipArchiveReader zip(m_source);
    // An archive that doesn't open is reported by the metadata step.
    if (!zip.open())
        return true;
    // Entries past the snapshot limit are refused unread where they are used.
    const qint64 total = zip.declaredTotalSize(kMaxSnapshotBytes);
    // The absolute cap comes first and holds however large the archive itself is.
    if (total > kMaxUnpackedBytes) {
        errors.append(QStringLiteral("The project file would unpack to %1 MB, more than the %2 MB a project "
                                     "may hold; it was not opened.")
                          .arg(total / kBytesPerMegabyte)
                          .arg(kMaxUnpackedBytes / kBytesPerMegabyte));
        return false;
    }
    // A small file that unpacks to a great deal is a ZIP bomb, not a project.
    if (total <= kUnpackRatioFloorBytes || total <= kMaxUnpackRatio * zip.archiveSize())
        return true;
    // Reached only above both the floor and the ratio. For example, a 200 KB archive that declares
    // 60 MB passes under the 64 MB floor, but one that declares 80 MB is refused, as 100 times its
    // size is under 20 MB.
    errors.append(QStringLiteral("The project file of %1 KB would unpack to %2 MB, more than %3 times its "
                                 "size; it was not opened.")
                      .arg(zip.archiveSize() / 1024)
                      .arg(total / kBytesPerMegabyte)
                      .arg(kMaxUnpackRatio));
    return false;
}

void ProjectBundleLoader::readDocumentFields(const QJsonObject &root)
{
    documentMode = parseDocumentMode(root.value(QStringLiteral("documentMode")));
    activeFileIndex = intOf(root, QStringLiteral("activeFileIndex"), 0);
    baseSeed = intOf(root, QStringLiteral("baseSeed"), 0);
    flowDigestZipEntry = stringOf(root, QStringLiteral("flowDigestZipEntry"));
    templateEntries.clear();
    // An id that isn't a whole number is kept as 0 and not dropped, so the list is as long as the
    // array.
    for (const QJsonValue &id : arrayOf(root, QStringLiteral("templateEntries")))
        templateEntries.append(intValue(id, 0));
    resolvedEntries.clear();
    for (const QJsonValue &entry : arrayOf(root, QStringLiteral("resolvedEntries"))) {
        const QJsonObject key = entry.toObject();
        // A pair without a usable "row" gets -1, and one without a usable "file" gets 0.
        resolvedEntries.append(
            {intOf(key, QStringLiteral("file"), 0), intOf(key, QStringLiteral("row"), -1)});
    }
    documentSeeds = arrayOf(root, QStringLiteral("documentSeeds"));
    activeDocument = intOf(root, QStringLiteral("activeDocument"), 1);
    activeDocPage = intOf(root, QStringLiteral("activeDocPage"), 1);
}

QJsonObject ProjectBundleLoader::readJsonEntry(const QString &name)
{
    rv::document::ZipArchiveReader zip(m_source);
    if (!zip.open()) {
        errors.append(QStringLiteral("Could not open ZIP for reading: %1").arg(zip.lastError()));
        return {};
    }
    // Absence adds no error here; the caller decides what a missing entry means.
    if (!zip.contains(name))
        return {};
    const qint64 size = zip.fileSize(name);
    // The declared size is checked before anything is inflated, and the same limit goes to
    // extract() for the data itself.
    if (size > kMaxJsonEntryBytes) {
        errors.append(QStringLiteral("File %1 is too large (%2 MB, max %3 MB)")
                          .arg(name)
                          .arg(size / kBytesPerMegabyte)
                          .arg(kMaxJsonEntryBytes / kBytesPerMegabyte));
        return {};
    }
    const QByteArray bytes = zip.extract(name, kMaxJsonEntryBytes);
    zip.close();
    if (bytes.isEmpty()) {
        errors.append(QStringLiteral("Could not read %1 from archive").arg(name));
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        errors.append(QStringLiteral("JSON parse error in %1: %2").arg(name, error.errorString()));
        return {};
    }
    // Valid JSON whose top level is an array also gives an empty object here, so load() treats it
    // as unreadable metadata.
    return document.object();
}

bool ProjectBundleLoader::validateMeta(const QJsonObject &bundleMeta)
{
    if (bundleMeta.isEmpty()) {
        errors.append(QStringLiteral(
            "Project metadata is empty or corrupted. The 'meta' section is missing from meta.json."));
        return false;
    }
    if (!bundleMeta.contains(QStringLiteral("formatVersion"))) {
        errors.append(QStringLiteral(
            "Project file is missing format version. This may be a corrupted or incompatible file."));
        return false;
    }
    // A version of the wrong type, or one like 8.5, reads as 0 and is refused just as a stored 0
    // is.
    formatVersion = intOf(bundleMeta, QStringLiteral("formatVersion"), 0);
    if (formatVersion == 0) {
        errors.append(QStringLiteral("Invalid format version (0). The project file may be corrupted."));
        return false;
    }
    // Older versions pass, since load() migrates them; only a newer one is refused, with the
    // application version from the bundle in the message if it names one.
    if (formatVersion > kNewestFormatVersion) {
        const QByteArray appVersion = stringOf(bundleMeta, QStringLiteral("appVersion")).toUtf8();
        errors.append(
            QString::fromUtf8(checkVersionCompatibility(formatVersion, appVersion, kNewestFormatVersion)));
        return false;
    }
    return true;
}

QByteArray ProjectBundleLoader::checkVersionCompatibility(
    int fileVersion, const QByteArray &appVersion, int supportedVersion)
{
    // An empty answer means the file can be opened. With file version 10 and 9 supported, an
    // appVersion of " 2.1 " is trimmed and named in the text; a blank one gives the text with both
    // version numbers.
    if (fileVersion <= supportedVersion)
        return {};
    const QByteArray required = appVersion.trimmed();
    if (!required.isEmpty())
        return "This project requires Rivvel Vantor " + required + " or later.";
    return "Project file version " + QByteArray::number(fileVersion) + " is newer than supported version "
        + QByteArray::number(supportedVersion) + ". Please update Rivvel Vantor to open this project.";
}

QString ProjectBundleLoader::extractionPath(const QString &relativePath) const
{
    const QString folder = extractionFolderPath();
    // The empty path for a missing folder must not be joined to the relative part, or the write
    // would go to the root of the file system. writeExtracted() turns it into a plain failure.
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + relativePath;
}

bool ProjectBundleLoader::writeExtracted(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty())
        return false;
    // Page sources go into numbered subfolders that don't exist yet.
    QDir().mkpath(QFileInfo(path).path());
    // The loader's own temporary folder, which goes with it.
    return base::writeFileReplacing(
        path, [&bytes] { return bytes; }, nullptr, base::FileReplacer::Kind::PrivateToThisRun);
}

}  // namespace rv::project
