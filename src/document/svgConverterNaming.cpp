// Page queries, the file-name suffixes of batch outputs, the media-size text
// of setup sheets and the small file helpers QML uses.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "document/svgConverter.h"
#include "gcodecore/svg/SvgLog.h"
#include "settings/FileReplacing.h"
#include "settings/JSettings.h"
#include "settings/LocalPathFromUrl.h"
#include "settings/PlotterVersion.h"
#include "settings/RvMaterialExtentListModel.h"
#include "settings/VersionManager.h"
#include "text/TextPreflight.h"

namespace {

// File names built from CSV values stay readable in any script but bounded.
constexpr int kRowTagChars = 64;
constexpr float kMillimetresPerInch = 25.4f;

bool keptInFileName(char32_t c)
{
    return QChar::isLetterOrNumber(c) || c == U' ' || c == U'_' || c == U'.' || c == U'-';
}

std::optional<QByteArray> readResource(const QString &qrcPath)
{
    QFile source(rv::localPathFromUrlString(qrcPath));
    if (!source.open(QIODevice::ReadOnly))
        return std::nullopt;
    return source.readAll();
}

bool writeWhole(const QString &target, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    return writeFileReplacing(target, [&data] { return data; });
}

}  // namespace

bool svgConverter::pageHasContent(int index) const
{
    if (index < 0 || std::size_t(index) >= m_pages.size())
        return false;
    const PageSnapshot *page = m_pages[std::size_t(index)].get();
    if (!page || page->state != PageSnapshot::Active)
        return true;
    return page->image && page->image->shapes;
}

int svgConverter::emptyPageCount() const
{
    int count = 0;
    for (const auto &page : m_pages) {
        if (page && page->state == PageSnapshot::Active && !(page->image && page->image->shapes))
            ++count;
    }
    return count;
}

int svgConverter::snapshotMergeRowNumber(int index) const
{
    if (index < 0 || std::size_t(index) >= m_pages.size() || !m_pages[std::size_t(index)])
        return -1;
    return m_pages[std::size_t(index)]->mergeRowNumber;
}

QString svgConverter::csvFirstColumnValue(int rowNumber) const
{
    if (rowNumber <= 0 || !m_settings || m_settings->textCsvFilePath().isEmpty())
        return {};
    return QString::fromStdString(
        textbridge::readCsvFirstColumn(m_settings->textCsvFilePath().toStdString(), rowNumber));
}

QString svgConverter::fileNameTag(const QString &text)
{
    QString tag;
    for (const char32_t c : text.toUcs4()) {
        if (keptInFileName(c))
            tag += QString::fromUcs4(&c, 1);
        else
            tag += QLatin1Char('_');
    }
    // A leading dot hides the file, a leading dash reads as an option.
    while (tag.startsWith(QLatin1Char('.')) || tag.startsWith(QLatin1Char('-')))
        tag.remove(0, 1);
    const QList<uint> characters = tag.toUcs4();
    if (characters.size() > kRowTagChars)
        tag = QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()), kRowTagChars);
    return tag;
}

QString svgConverter::rowNameTag(int row) const
{
    const QString tag = fileNameTag(csvFirstColumnValue(row));
    return tag.isEmpty() ? QStringLiteral("row%1").arg(row) : tag;
}

QString svgConverter::batchPageSuffix(int index) const
{
    const int pages = fileCount();
    if (m_documentMode == FlowMerge) {
        const int doc = docIndexForCell(index);
        const int page = docPageForCell(index);
        if (doc < 0 || page < 0)
            return {};
        return QLatin1Char('_') + documentNameTag(doc) + QStringLiteral("_p%1").arg(page + 1);
    }
    if (m_documentMode == FlowDocument)
        return pages >= 2 ? QStringLiteral("_p%1").arg(index + 1) : QString();
    if (m_documentMode != MergeBatch || pages < 2 || !m_settings)
        return {};
    if (rowRangeSetsPageCount())
        return QStringLiteral("_%1").arg(index + 1);
    const int row = snapshotMergeRowNumber(index);
    switch (m_settings->mergeBatchNamingMode()) {
    case 0:
        return QStringLiteral("_%1").arg(index + 1);
    case 1:
        return QStringLiteral("_%1").arg(row);
    case 2:
        return QLatin1Char('_') + rowNameTag(row);
    default:
        return QStringLiteral("_");
    }
}

QString svgConverter::documentNameTag(int doc) const
{
    if (doc < 0 || std::size_t(doc) >= m_flowDocuments.size())
        return {};
    const int row = m_flowDocuments[std::size_t(doc)].row;
    if (!m_settings || rowRangeSetsPageCount())
        return QString::number(doc + 1);
    switch (m_settings->mergeBatchNamingMode()) {
    case 2:
        return rowNameTag(row);
    case 1:
        return QString::number(row);
    default:
        return QString::number(doc + 1);
    }
}

QString svgConverter::exportFileSuffix(const QString &format)
{
    if (format == QLatin1String("plob"))
        return QStringLiteral("_plob.svg");
    return QLatin1Char('.') + format;
}

QString svgConverter::formatMediaSize() const
{
    const float width = m_settings ? m_settings->paperX() : 0.0f;
    const float height = m_settings ? m_settings->paperY() : 0.0f;
    if (m_versionManager) {
        if (const auto *sizes
            = qobject_cast<const RvMaterialExtentListModel *>(m_versionManager->materialExtentModel())) {
            const QString name = sizes->findStandardSizeName(width, height, 0.1f);
            if (!name.isEmpty())
                return name;
        }
    }
    if (savedPlotterVersion() == Machine::Ovoline)
        return QStringLiteral("%1 × %2°").arg(width, 0, 'f', 0).arg(height, 0, 'f', 0);
    const bool millimetres = !m_settings || m_settings->unitsInMM();
    const float scale = millimetres ? 1.0f : kMillimetresPerInch;
    return QStringLiteral("%1 × %2%3%4")
        .arg(width / scale, 0, 'f', 1)
        .arg(height / scale, 0, 'f', 1)
        .arg(millimetres ? QStringLiteral(" mm") : QStringLiteral("\""))
        .arg(width > height ? QStringLiteral(" (Landscape)") : QStringLiteral(" (Portrait)"));
}

bool svgConverter::fileExists(const QString &path)
{
    return QFileInfo::exists(rv::localPathFromUrlString(path));
}

QString svgConverter::extractResourceToFile(const QString &qrcPath)
{
    const std::optional<QByteArray> data = readResource(qrcPath);
    if (!data) {
        qCWarning(logSvg) << "extractResourceToFile: cannot open" << qrcPath;
        return {};
    }
    const QString target = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QLatin1Char('/')
        + QFileInfo(qrcPath).fileName();
    if (!writeWhole(target, *data)) {
        qCWarning(logSvg) << "extractResourceToFile: cannot write" << target;
        return {};
    }
    return target;
}

bool svgConverter::copyResourceToFile(const QString &qrcPath, const QString &destUrl)
{
    const std::optional<QByteArray> data = readResource(qrcPath);
    if (!data) {
        qCWarning(logSvg) << "copyResourceToFile: cannot open source" << qrcPath;
        return false;
    }
    const QString target = rv::localPathFromUrlString(destUrl);
    // The target is replaced only once the new content is complete.
    if (!writeWhole(target, *data)) {
        qCWarning(logSvg) << "copyResourceToFile: cannot write" << target;
        return false;
    }
    return true;
}
