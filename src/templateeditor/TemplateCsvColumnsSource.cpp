/*
 * Turns a CSV path into a published state with the file's column names and an issue code for each.
 * refresh hashes the bytes within the call and settles errors, empty files and cached results at
 * once; otherwise it publishes Loading and queues a read under this object's job key. Each settle
 * raises m_generation, which runRead compares before and after reading, so an overtaken job
 * publishes no result. The file and directory watches and setPath all lead back to refresh, where
 * the fingerprint decides whether a read is needed.
 */
#include "templateeditor/TemplateCsvColumnsSource.h"

#include "text/TextEngineExecutor.h"
#include "text/TextPreflight.h"
#include "text/TextSvgWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <array>
#include <atomic>
#include <exception>
#include <unordered_map>

namespace rv::templateeditor {

namespace {

const QString kFileNotFound = QStringLiteral("file not found");
// The limit is spelled out in the text, so it has to change together with kFileByteLimit.
const QString kTooLarge = QStringLiteral("the file is too large (limit: 50 MB)");

// What a look at the file's bytes found.
struct Content
{
    enum Check { Ok, Unreadable, TooLarge };
    Check check = Ok;
    QString fingerprint;
    QString error;
    // Stays true on the failure returns, so check has to be tested first.
    bool empty = true;
};

// 32-bit FNV-1a over the file's bytes, read in fixed-size chunks so that any
// file costs the same memory; a file over the merge's bound is not read.
Content examine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {Content::Unreadable, {}, file.errorString()};
    if (file.size() > TemplateCsvColumnsSource::kFileByteLimit)
        return {Content::TooLarge, {}, kTooLarge};
    std::uint32_t hash = 2166136261u;
    qint64 total = 0;
    std::array<char, 64 * 1024> chunk;
    for (;;) {
        const qint64 got = file.read(chunk.data(), static_cast<qint64>(chunk.size()));
        if (got < 0)
            return {Content::Unreadable, {}, file.errorString()};
        if (got == 0)
            break;
        total += got;
        // The file grew while it was read.
        if (total > TemplateCsvColumnsSource::kFileByteLimit)
            return {Content::TooLarge, {}, kTooLarge};
        for (qint64 i = 0; i < got; ++i) {
            // The cast keeps bytes from 0x80 up from being sign-extended into the upper hash bits
            // where char is signed.
            hash ^= static_cast<unsigned char>(chunk[static_cast<std::size_t>(i)]);
            hash *= 16777619u;
        }
    }
    // Padded to eight hex digits, so a computed fingerprint never equals a cleared one; an empty
    // file gives 811c9dc5.
    return {Content::Ok, QStringLiteral("%1").arg(hash, 8, 16, QLatin1Char('0')), {}, total == 0};
}

// A key per instance keeps cancelJobsForKey in one source from dropping the jobs of another.
QString nextJobKey()
{
    static std::atomic<quint64> counter {0};
    return QStringLiteral("TemplateCsvColumnsSource:%1").arg(counter.fetch_add(1));
}

}  // namespace

TemplateCsvColumnsSource::TemplateCsvColumnsSource(QObject *parent)
    : QObject(parent)
    , m_jobKey(nextJobKey())
    , m_read(&TemplateCsvColumnsSource::defaultRead)
    , m_watcher(this)
{
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &TemplateCsvColumnsSource::onFileChanged);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
        &TemplateCsvColumnsSource::onDirectoryChanged);
}

TemplateCsvColumnsSource::~TemplateCsvColumnsSource()
{
    // A job that runs after this finds its QPointer null and returns.
    rv::text::TextEngineExecutor::instance().cancelJobsForKey(m_jobKey);
}

void TemplateCsvColumnsSource::setPath(const QString &path)
{
    if (path != m_path) {
        const QStringList watched = m_watcher.files() + m_watcher.directories();
        if (!watched.isEmpty())
            m_watcher.removePaths(watched);
        if (!path.isEmpty()) {
            const QFileInfo info(path);
            if (info.exists())
                m_watcher.addPath(path);
            // Watching the directory as well lets onDirectoryChanged notice a file that is missing
            // now or replaced later.
            if (QFileInfo(info.absolutePath()).isDir())
                m_watcher.addPath(info.absolutePath());
        }
        m_path = path;
    }
    // Runs for an unchanged path too, so setting the same path again takes a fresh look at the
    // file.
    refresh();
}

void TemplateCsvColumnsSource::refresh()
{
    if (m_path.isEmpty()) {
        settle({});
        return;
    }
    // A directory at the path is reported in the same way as a missing file.
    if (!QFileInfo(m_path).isFile()) {
        settle({CsvColumnsState::Error, m_path, {}, {}, kFileNotFound});
        return;
    }
    const Content content = examine(m_path);
    if (content.check != Content::Ok) {
        settle({CsvColumnsState::Error, m_path, {}, {}, content.error});
        return;
    }
    // Tested before the settles below, which would cancel a read in flight for the same bytes. An
    // Error state never counts as up to date, so a failed read is tried again on the next refresh.
    const bool upToDate = m_state.path == m_path && m_state.fingerprint == content.fingerprint
        && (m_state.status == CsvColumnsState::Loading || m_state.status == CsvColumnsState::Ready);
    if (upToDate)
        return;
    if (content.empty) {
        settle({CsvColumnsState::Ready, m_path, content.fingerprint, {}, {}});
        return;
    }
    // Looked up by content, not by path: bytes read before need no new read, even in another file.
    if (const Read *read = cached(content.fingerprint)) {
        settle(stateFrom(*read, content.fingerprint));
        return;
    }
    // This order matters: settle raises the generation that enqueueRead captures, and its cancel
    // would remove a job queued earlier under the same key.
    settle({CsvColumnsState::Loading, m_path, content.fingerprint, {}, {}});
    enqueueRead(content.fingerprint);
}

void TemplateCsvColumnsSource::setReadFunction(ReadFunction read)
{
    m_read = read ? std::move(read) : ReadFunction(&TemplateCsvColumnsSource::defaultRead);
}

void TemplateCsvColumnsSource::settle(CsvColumnsState state)
{
    // Raised even when the new state equals the old one, so a job holding the earlier number can
    // no longer publish.
    ++m_generation;
    rv::text::TextEngineExecutor::instance().cancelJobsForKey(m_jobKey);
    publish(std::move(state));
}

void TemplateCsvColumnsSource::publish(CsvColumnsState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    emit changed();
}

void TemplateCsvColumnsSource::enqueueRead(const QString &fingerprint)
{
    // The job holds copies and a guarded pointer instead of this, so it may outlive the source.
    const QPointer<TemplateCsvColumnsSource> self(this);
    const QString path = m_path;
    const std::uint64_t generation = m_generation;
    rv::text::TextEngineExecutor::instance().enqueue(false, m_jobKey,
        [self, path, fingerprint, generation] { runRead(self, path, fingerprint, generation); });
}

void TemplateCsvColumnsSource::runRead(const QPointer<TemplateCsvColumnsSource> &self, const QString &path,
    const QString &fingerprint, std::uint64_t generation)
{
    if (!self || self->m_generation != generation)
        return;
    // Hashed again so that a result is not cached under the fingerprint of older bytes.
    const Content content = examine(path);
    if (content.check != Content::Ok || content.fingerprint != fingerprint) {
        // Changed since the refresh that queued this read: look again next turn.
        self->m_state.fingerprint.clear();
        // The cleared fingerprint matters if the file is back to its first bytes by then: refresh
        // would otherwise take the Loading state as up to date and queue nothing.
        QTimer::singleShot(0, self.data(), [self] {
            if (self)
                self->refresh();
        });
        return;
    }

    // Compared with the last read that returned, failed ones included, not with the published
    // state.
    const bool contentChanged = fingerprint != self->m_lastReadFingerprint;
    ++self->m_readCount;
    // A copy: the source may be gone when the read returns.
    const ReadFunction read = self->m_read;
    Read result;
    try {
        result = read(path.toStdString(), contentChanged);
    } catch (const std::exception &e) {
        result = {false, e.what(), {}, {}};
    }
    if (!self)
        return;
    self->m_lastReadFingerprint = fingerprint;
    // Stored before the generation check, so that an overtaken read can still serve a later
    // refresh. Failures are left out and therefore retried.
    if (result.ok)
        self->remember(fingerprint, result);
    if (self->m_generation != generation || self->m_path != path)
        return;
    // Replaces the Loading state of the same generation, so it is sure to differ and needs no
    // comparison as in publish.
    self->m_state = self->stateFrom(result, fingerprint);
    emit self->changed();
}

void TemplateCsvColumnsSource::remember(const QString &fingerprint, const Read &read)
{
    // Storing known content again moves it to the back. Entries leave by age of storing, not of
    // use: a fifth content drops the one stored longest ago.
    std::erase_if(m_cache, [&](const auto &entry) { return entry.first == fingerprint; });
    m_cache.emplace_back(fingerprint, read);
    while (m_cache.size() > 4)
        m_cache.pop_front();
}

// The pointer refers into m_cache and may dangle once remember changes it, so it is for immediate
// use.
const TemplateCsvColumnsSource::Read *TemplateCsvColumnsSource::cached(const QString &fingerprint) const
{
    for (const auto &[key, read] : m_cache) {
        if (key == fingerprint)
            return &read;
    }
    return nullptr;
}

CsvColumnsState TemplateCsvColumnsSource::stateFrom(const Read &read, const QString &fingerprint) const
{
    CsvColumnsState state;
    state.path = m_path;
    state.fingerprint = fingerprint;
    if (!read.ok) {
        state.status = CsvColumnsState::Error;
        state.error = QString::fromStdString(read.error);
        return state;
    }
    state.status = CsvColumnsState::Ready;
    // The result is indexed by column position below, so it must hold a value for every column.
    const std::vector<int> issues = classifyColumnNames(read.columns, read.probes);
    for (std::size_t i = 0; i < read.columns.size(); ++i)
        state.columns.push_back({QString::fromStdString(read.columns[i]), issues[i]});
    return state;
}

void TemplateCsvColumnsSource::onFileChanged(const QString &path)
{
    if (path != m_path)
        return;
    refresh();
    // Editors save by renaming a new file over the old one, which drops the watch.
    if (m_watcher.files().contains(path))
        m_watcher.removePath(path);
    // If the file is gone the watch stays off until onDirectoryChanged sees it again and adds it
    // back.
    if (QFileInfo::exists(path))
        m_watcher.addPath(path);
}

// Changes to other files in the directory arrive here too; once the state is Ready, the
// fingerprint check in refresh ends those without a new read.
void TemplateCsvColumnsSource::onDirectoryChanged()
{
    if (m_path.isEmpty() || !QFileInfo::exists(m_path))
        return;
    if (!m_watcher.files().contains(m_path))
        m_watcher.addPath(m_path);
    refresh();
}

// Writes each column name as a merge token in its own text element, so that the engine's own
// parsing can be examined. The ids carry column positions: if column 1 has a control byte, columns
// 0 and 2 still become f0 and f2.
std::optional<std::string> TemplateCsvColumnsSource::probeDocument(const std::vector<std::string> &columns)
{
    std::string document = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
    bool any = false;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (nameHasControlByte(columns[i]))
            continue;
        any = true;
        document += "<text id=\"f" + std::to_string(i) + "\">" + rv::text::xmlEscape("{{" + columns[i] + "}}")
            + "</text>";
    }
    if (!any)
        return std::nullopt;
    return document + "</svg>";
}

TemplateCsvColumnsSource::Read TemplateCsvColumnsSource::defaultRead(
    const std::string &path, bool contentChanged)
{
    const rv::text::CsvHeaderResult header = rv::text::readCsvHeader(path, contentChanged);
    if (!header.ok)
        return {false, header.error.empty() ? std::string("could not read the CSV") : header.error, {}, {}};

    // One default probe per column keeps the indices aligned; a column left out of the document
    // keeps its default probe.
    Read read {true, {}, header.columns, std::vector<MergeProbe>(header.columns.size())};
    const std::optional<std::string> document = probeDocument(read.columns);
    if (!document)
        return read;
    std::unordered_map<std::string, std::size_t> columnOfElement;
    for (std::size_t i = 0; i < read.columns.size(); ++i)
        columnOfElement.emplace("f" + std::to_string(i), i);
    for (const rv::text::MergeTokenInfo &token : rv::text::mergeTokens(*document)) {
        const auto found = columnOfElement.find(token.elementId);
        if (found == columnOfElement.end())
            continue;
        MergeProbe &probe = read.probes[found->second];
        // Counts every token but describes the first: a name parsed as two tokens ends with a
        // count of 2 and the kind, offset and key of the first.
        if (probe.tokenCount++ > 0)
            continue;
        probe.kind = token.kind;
        probe.offset = static_cast<std::uint64_t>(token.offset);
        probe.length = static_cast<std::uint64_t>(token.length);
        probe.rowOffset = token.rowOffset;
        probe.key = token.key;
    }
    return read;
}

}  // namespace rv::templateeditor
