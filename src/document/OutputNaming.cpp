/*
 * Builds the name parts that tell batch outputs apart. The layout mode of the page list picks the
 * scheme: flowed cells go through the matrix to a document and a page number, while merge pages
 * follow the naming mode in the settings. Names taken from the CSV pass through one cleaning step,
 * with the row number as fallback.
 */
#include "document/OutputNaming.h"

#include "document/DocumentPages.h"
#include "document/FlowMatrix.h"
#include "document/PageSnapshot.h"
#include "settings/JSettings.h"
#include "text/TextPreflight.h"

namespace rv::document {

namespace {

// File names built from CSV values stay readable in any script but bounded.
constexpr int kRowTagChars = 64;

bool keptInFileName(char32_t c)
{
    return QChar::isLetterOrNumber(c) || c == U' ' || c == U'_' || c == U'.' || c == U'-';
}

}  // namespace

// Both arguments are kept by reference and must outlive this object. Settings are set separately,
// and the methods cope with their absence.
OutputNaming::OutputNaming(const DocumentPages &pages, const FlowMatrix &matrix)
    : m_pages(pages)
    , m_matrix(matrix)
{ }

QString OutputNaming::fileNameTag(const QString &text)
{
    QString tag;
    // Replacement runs before the leading characters are stripped and the length is cut: "../a/b"
    // becomes ".._a_b", then "_a_b".
    for (const char32_t c : text.toUcs4()) {
        if (keptInFileName(c))
            tag += QString::fromUcs4(&c, 1);
        else
            tag += QLatin1Char('_');
    }
    // A leading dot hides the file, a leading dash reads as an option.
    while (tag.startsWith(QLatin1Char('.')) || tag.startsWith(QLatin1Char('-')))
        tag.remove(0, 1);
    // Counts and cuts in code points, not UTF-16 units, so a character stored as a surrogate pair
    // is never split at the limit.
    const QList<uint> characters = tag.toUcs4();
    if (characters.size() > kRowTagChars)
        tag = QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()), kRowTagChars);
    return tag;
}

QString OutputNaming::exportFileSuffix(const QString &format)
{
    if (format == QLatin1String("plob"))
        return QStringLiteral("_plob.svg");
    return QLatin1Char('.') + format;
}

QString OutputNaming::csvFirstColumnValue(int rowNumber) const
{
    // Row numbers start at 1, so the -1 of a page without a merge row ends here.
    if (rowNumber <= 0 || !m_settings || m_settings->textCsvFilePath().isEmpty())
        return {};
    return QString::fromStdString(
        rv::text::readCsvFirstColumn(m_settings->textCsvFilePath().toStdString(), rowNumber));
}

QString OutputNaming::rowNameTag(int row) const
{
    const QString tag = fileNameTag(csvFirstColumnValue(row));
    return tag.isEmpty() ? QStringLiteral("row%1").arg(row) : tag;
}

QString OutputNaming::batchPageSuffix(int index) const
{
    const int pages = m_pages.count();
    const DocumentKinds::DocumentMode mode = m_pages.mode();
    // The flow modes are handled before the settings test below, so they get suffixes without
    // settings too. With naming mode 0, the second document's first page gives "_2_p1".
    if (mode == DocumentKinds::FlowMerge) {
        const int doc = m_matrix.docIndexForCell(index);
        const int page = m_matrix.docPageForCell(index);
        if (doc < 0 || page < 0)
            return {};
        return QLatin1Char('_') + documentNameTag(doc) + QStringLiteral("_p%1").arg(page + 1);
    }
    if (mode == DocumentKinds::FlowDocument)
        return pages >= 2 ? QStringLiteral("_p%1").arg(index + 1) : QString();
    if (mode != DocumentKinds::MergeBatch || pages < 2 || !m_settings)
        return {};
    const PageSnapshot *page = m_pages.at(index);
    const int row = page ? page->mergeRowNumber : -1;
    // For the page at index 2 holding row 5, mode 0 gives "_3", mode 1 "_5", and mode 2 the
    // cleaned first column, or "_row5" when that is empty.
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

QString OutputNaming::documentNameTag(int doc) const
{
    // doc counts from 0 while the visible number counts from 1: doc 1 gives "2" unless the naming
    // mode asks for the row.
    const std::vector<FlowDocumentEntry> &documents = m_matrix.documents();
    if (doc < 0 || std::size_t(doc) >= documents.size())
        return {};
    const int row = documents[std::size_t(doc)].row;
    if (!m_settings)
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

}  // namespace rv::document
