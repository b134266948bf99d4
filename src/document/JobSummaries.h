#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <vector>

// Test probes outside the namespace that reach the private state.
struct JobSummariesProbe;

namespace rv::document {

struct PageSnapshot;

// What each generated page produced, as the setup sheets and batch uploads
// read it: one job summary per page, and the summaries the batch pass of the
// generation collected. GUI thread only.
class JobSummaries
{
public:
    using Pages = std::vector<std::unique_ptr<PageSnapshot>>;

    // The summary of one page record whose program went to outputFile.
    static QVariantMap build(const PageSnapshot &record, const QString &outputFile);
    // A duration as the G-code summary writes it, without its "(Minutes, seconds)" legend.
    static QString compactDuration(double seconds);
    // Each warning of the summaries with the page it concerns: "Row 2: …"
    // for a merge row, else the output file's name.
    static QStringList warningLines(const QVariantList &summaries);

    // ---- The batch pass: one summary per page the generation wrote ----
    const QVariantList &pass() const { return m_pass; }
    // Forgets the pass (a new pass, or the pages it described went).
    void clear() { m_pass.clear(); }
    void add(const PageSnapshot &page, const QString &outputFile);
    // The pass's summary of the flowed page of that merge row and first word;
    // empty when the pass has none.
    QVariantMap flowPageSummary(int mergeRowNumber, int flowStartWord) const;

    // The pass's summaries, else one made from each page's own record.
    QVariantList batchData(const Pages &pages) const;
    // The programs of a batch of two pages or more, with the job name an
    // upload gives each: those the pass wrote, gone or not, else the pages'
    // files that exist on disk.
    QVariantList uploadList(const Pages &pages) const;

private:
    friend struct ::JobSummariesProbe;
    QVariantList m_pass;
};

}  // namespace rv::document
