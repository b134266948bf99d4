#include "app/SessionLogTeeBuf.h"

#include <atomic>
#include <utility>
#include <vector>

namespace rv::app {

namespace {

// Each tee has an id that is never reused, so a thread's leftover partial
// line of a deleted tee can't leak into a later one at the same address.
std::atomic<quint64> g_nextTeeId {1};

struct PendingLine
{
    quint64 teeId;
    std::string bytes;
};

// Freed when the thread ends; a partial line still pending then is lost.
thread_local std::vector<PendingLine> t_pendingLines;

}  // namespace

SessionLogger::TeeBuf::TeeBuf(std::streambuf *underlying, SessionLogger *logger, QByteArray tag)
    : m_underlying(underlying)
    , m_logger(logger)
    , m_tag(std::move(tag))
    , m_id(g_nextTeeId.fetch_add(1))
{ }

SessionLogger::TeeBuf::~TeeBuf()
{
    std::erase_if(t_pendingLines, [this](const PendingLine &line) { return line.teeId == m_id; });
}

std::string &SessionLogger::TeeBuf::pendingLine()
{
    for (PendingLine &line : t_pendingLines) {
        if (line.teeId == m_id)
            return line.bytes;
    }
    return t_pendingLines.emplace_back(PendingLine {m_id, {}}).bytes;
}

void SessionLogger::TeeBuf::logPendingLine(std::string &pending)
{
    if (pending.empty())
        return;
    const QString message = QString::fromUtf8(pending.data(), qsizetype(pending.size()));
    pending.clear();
    m_logger->writeLine(formatLogLine(QString::fromLatin1(m_tag), message));
}

SessionLogger::TeeBuf::int_type SessionLogger::TeeBuf::overflow(int_type ch)
{
    if (traits_type::eq_int_type(ch, traits_type::eof()))
        return ch;
    {
        QMutexLocker locker(&m_forwardLock);
        m_underlying->sputc(traits_type::to_char_type(ch));
    }
    std::string &pending = pendingLine();
    if (traits_type::to_char_type(ch) == '\n')
        logPendingLine(pending);
    else
        pending.push_back(traits_type::to_char_type(ch));
    return ch;
}

int SessionLogger::TeeBuf::sync()
{
    {
        QMutexLocker locker(&m_forwardLock);
        m_underlying->pubsync();
    }
    // A flush in the middle of a line logs what was written so far.
    logPendingLine(pendingLine());
    return 0;
}

}  // namespace rv::app
