#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace rv::settings {
class JSettings;
}  // namespace rv::settings

namespace rv::document {

// The file names of batch outputs: the suffix of each page's program and
// sheet, the tags CSV values become, and the suffix of an export format.
// GUI thread only.
class OutputNaming
{
public:
    // How the pages of the document are named.
    enum class Layout { Plain, MergeBatch, FlowDocument, FlowMerge };

    // What the naming asks of the document controller that holds it.
    struct Ties
    {
        std::function<Layout()> layout;
        std::function<int()> pageCount;
        // The merge row a page was made from; -1 when there is no such page.
        std::function<int(int page)> pageMergeRow;
        // The flowed document and its page a cell of the page matrix shows; -1 outside.
        std::function<int(int cell)> documentOfCell;
        std::function<int(int cell)> pageInDocument;
        // The merge row of a flowed document; none when there is no such document.
        std::function<std::optional<int>(int doc)> documentRow;
    };
    explicit OutputNaming(Ties ties);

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
    const Ties m_ties;
    const rv::settings::JSettings *m_settings = nullptr;
};

}  // namespace rv::document
