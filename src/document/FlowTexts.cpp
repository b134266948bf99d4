/*
 * Supplies what flowed documents are laid out from: a seed per row, a cached SVG per document and
 * a digest file of the text. A document's text comes from the cache while its key matches;
 * otherwise the caller's resolve makes it and the result replaces the old entry. The digest path
 * is set only after a successful write, so readDigest finds content from a completed write or from
 * a path handed in through setDigestPath.
 */
#include "document/FlowTexts.h"

#include <QFile>
#include <QVariantMap>

#include <exception>

#include "base/FileReplacing.h"
#include "gcodecore/svg/SvgLog.h"
#include "text/TextContent.h"
#include "text/TextContentSerializer.h"
#include "text/TextSeeds.h"

namespace rv::document {

namespace {

QString digestFileName()
{
    return QStringLiteral("/flow_digest.bin");
}

}  // namespace

FlowDocumentEntry FlowTexts::seedForRow(int row, std::int32_t rerollToken, std::int32_t seedBase) const
{
    FlowDocumentEntry entry;
    entry.row = row;
    entry.rerollToken = rerollToken;
    // A fixed seed wins over the computed one. With an override of 42 for row 3, row 3 gets 42 and
    // the flag, while row 4 gets rowSeed(seedBase, 4). overridesOf later lists just the flagged
    // entries.
    if (const auto found = m_seedOverrides.find(row); found != m_seedOverrides.end()) {
        entry.seed = found->second;
        entry.seedOverridden = true;
    } else {
        entry.seed = rv::text::rowSeed(seedBase, row);
    }
    return entry;
}

QVariantList FlowTexts::overridesOf(const std::vector<FlowDocumentEntry> &documents)
{
    QVariantList list;
    for (const FlowDocumentEntry &entry : documents) {
        if (entry.seedOverridden)
            list.append(
                QVariantMap {{QStringLiteral("row"), entry.row}, {QStringLiteral("seed"), entry.seed}});
    }
    return list;
}

const std::string *FlowTexts::text(
    int doc, const FlowTextKey &key, const std::function<bool(std::string &svg, bool &resolved)> &resolve)
{
    if (const FlowTextCacheEntry *hit = m_cache.find(doc, key))
        return &hit->svg;

    // The stale entry goes before resolve runs, so after a failure lookup reports no text rather
    // than how the old one was made.
    m_cache.erase(doc);
    FlowTextCacheEntry entry;
    entry.docIndex = doc;
    if (!resolve(entry.svg, entry.resolved))
        return nullptr;
    if (key.valid)
        entry.key = key;
    return &m_cache.insert(std::move(entry)).svg;
}

bool FlowTexts::lookup(int doc, bool &resolved, bool &unmergedPreview) const
{
    const FlowTextCacheEntry *entry = m_cache.peek(doc);
    resolved = entry && entry->resolved;
    unmergedPreview = entry && entry->key.unmergedPreview;
    return entry != nullptr;
}

void FlowTexts::writeDigest(const rv::text::TextContent &content, const QString &folder)
{
    // Cleared first, so a failed write leaves no path to an earlier digest.
    m_digestPath.clear();
    const std::string bytes = rv::text::TextContentSerializer::serialize(content);
    const QString path = folder + digestFileName();
    // A short write must never pass for a good digest: the project stores
    // these bytes as the document's text.
    QString error;
    // The folder is tested before the write, since an empty one would make the path
    // /flow_digest.bin at the root.
    const bool written = !folder.isEmpty()
        && rv::base::writeFileReplacing(
            path, [&] { return QByteArray::fromStdString(bytes); }, &error);
    if (!written) {
        qCWarning(rvsvgcore::logSvg) << "writeFlowDigest: failed to write" << path << error;
        return;
    }
    m_digestPath = path;
}

std::optional<rv::text::TextContent> FlowTexts::readDigest() const
{
    QFile file(m_digestPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    try {
        rv::text::TextContent content = rv::text::TextContentSerializer::deserialize(
            std::string_view(bytes.constData(), std::size_t(bytes.size())));
        if (rv::text::countContentWords(content) >= 1)
            return content;
    } catch (const std::exception &error) {
        qCWarning(rvsvgcore::logSvg) << "ensureFlowContentLive: flow digest" << m_digestPath
                                     << "could not be read:" << error.what();
    }
    return std::nullopt;
}

}  // namespace rv::document
