#pragma once

#include <QString>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "document/FlowDocument.h"

namespace rv::text {
struct TextContent;
}  // namespace rv::text

namespace rv::document {

// What flowed documents are laid out from: the seeds of their pages with the
// ones the user fixed by CSV row, the SVG each document was last flowed from,
// and the digest file that keeps the flowed text when its source is gone.
// The controller resolves the texts; this class keeps them. GUI thread only.
class FlowTexts
{
public:
    // ---- Seeds ----
    // A new table entry for a CSV row (-1 for the single flow document).
    FlowDocumentEntry seedForRow(int row, std::int32_t rerollToken, std::int32_t seedBase) const;
    std::map<std::int32_t, std::int32_t> &seedOverrides() { return m_seedOverrides; }
    const std::map<std::int32_t, std::int32_t> &seedOverrides() const { return m_seedOverrides; }
    // The fixed seeds of a table as row and seed pairs.
    static QVariantList overridesOf(const std::vector<FlowDocumentEntry> &documents);

    // ---- Texts ----
    FlowTextCache &cache() { return m_cache; }
    const FlowTextCache &cache() const { return m_cache; }
    // The SVG of a document: the cached one when the key matches, else the one
    // resolve makes; nullptr when that fails. Valid until the cache changes.
    const std::string *text(int doc, const FlowTextKey &key,
        const std::function<bool(std::string &svg, bool &resolved)> &resolve);
    // How the cached text of a document was made; false when none is cached.
    bool lookup(int doc, bool &resolved, bool &unmergedPreview) const;

    // ---- The digest ----
    QString digestPath() const { return m_digestPath; }
    // A project open hands back the digest file it restored.
    void setDigestPath(const QString &path) { m_digestPath = path; }
    // Writes the content into the folder; the path is kept only when every
    // byte reached the disk.
    void writeDigest(const rv::text::TextContent &content, const QString &folder);
    // The content of the digest when it holds at least one word.
    std::optional<rv::text::TextContent> readDigest() const;

private:
    std::map<std::int32_t, std::int32_t> m_seedOverrides;
    FlowTextCache m_cache;
    QString m_digestPath;
};

}  // namespace rv::document
