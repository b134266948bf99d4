#pragma once

#include <QString>

namespace rv::settings {
class JSettings;
}  // namespace rv::settings

namespace rv::document {

class DocumentPages;
class FlowMatrix;

// The file names of batch outputs: the suffix of each page's program and
// sheet, the tags CSV values become, and the suffix of an export format.
// Pages are named by the layout of the page list, flowed cells by their
// document and page in the matrix. GUI thread only.
class OutputNaming
{
public:
    OutputNaming(const DocumentPages &pages, const FlowMatrix &matrix);

    void setSettings(const rv::settings::JSettings *settings) { m_settings = settings; }

    // Outside text made safe for a file name: kept characters, no leading dot
    // or dash, bounded length; may be empty.
    static QString fileNameTag(const QString &text);
    static QString exportFileSuffix(const QString &format);

    // The first column of a CSV row (1-based); empty without a CSV.
    QString csvFirstColumnValue(int rowNumber) const;
    // CSV values become file names: a safe, bounded tag; "row<n>" when nothing is left.
    QString rowNameTag(int row) const;
    QString batchPageSuffix(int index) const;
    QString documentNameTag(int doc) const;

private:
    const DocumentPages &m_pages;
    const FlowMatrix &m_matrix;
    const rv::settings::JSettings *m_settings = nullptr;
};

}  // namespace rv::document
