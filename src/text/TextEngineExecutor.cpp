/*
 * Holds two job queues and empties them through a zero-interval, single-shot timer. Enqueuing a
 * job, finishing one and ending the outermost SuspendScope all lead to schedule, which starts the
 * timer if there is work and nothing forbids it. The timer then runs one job and schedules again.
 * There is no locking, so all of this belongs on one thread.
 */
#include "text/TextEngineExecutor.h"

#include "gcodecore/svg/SvgLog.h"

#include <QCoreApplication>

#include <algorithm>
#include <exception>

namespace rv::text {

namespace {

// Process-wide so that any synchronous engine use anywhere pauses the pump.
int g_suspendCount = 0;

}  // namespace

TextEngineExecutor::SuspendScope::SuspendScope()
{
    ++g_suspendCount;
}

TextEngineExecutor::SuspendScope::~SuspendScope()
{
    // With two nested scopes the count goes 2, 1, 0, and only the last step wakes the pump for
    // jobs queued meanwhile.
    if (--g_suspendCount == 0)
        TextEngineExecutor::instance().schedule();
}

TextEngineExecutor &TextEngineExecutor::instance()
{
    static TextEngineExecutor executor;
    return executor;
}

TextEngineExecutor::TextEngineExecutor()
{
    m_pump.setSingleShot(true);
    m_pump.setInterval(0);
    connect(&m_pump, &QTimer::timeout, this, &TextEngineExecutor::runNextJob);
    ensureQuitConnection();
}

void TextEngineExecutor::ensureQuitConnection()
{
    auto *app = QCoreApplication::instance();
    // The executor may be created before the application object, so enqueue tries again until the
    // connection exists; the second test keeps it from being made twice.
    if (!app || m_quitConnection)
        return;
    m_quitConnection = connect(app, &QCoreApplication::aboutToQuit, this, &TextEngineExecutor::shutDown);
}

void TextEngineExecutor::shutDown()
{
    m_shutDown = true;
    m_pump.stop();
    m_first.clear();
    m_second.clear();
}

quint64 TextEngineExecutor::enqueue(bool lowPriority, const QString &key, Work work)
{
    if (m_shutDown)
        return 0;
    ensureQuitConnection();
    const quint64 id = m_nextJobId++;
    (lowPriority ? m_second : m_first).push_back({id, key, std::move(work)});
    schedule();
    return id;
}

void TextEngineExecutor::cancelJobsForKey(const QString &key)
{
    const auto hasKey = [&key](const Job &job) { return job.key == key; };
    std::erase_if(m_first, hasKey);
    std::erase_if(m_second, hasKey);
}

int TextEngineExecutor::pendingJobCount() const
{
    return static_cast<int>(m_first.size() + m_second.size());
}

bool TextEngineExecutor::canStartPump() const
{
    return pendingJobCount() > 0 && !m_running && !isSuspended() && !m_pump.isActive();
}

void TextEngineExecutor::schedule()
{
    if (canStartPump())
        m_pump.start();
}

void TextEngineExecutor::bumpFontGeneration()
{
    ++m_fontGeneration;
    emit fontGenerationChanged(m_fontGeneration);
}

bool TextEngineExecutor::isSuspended()
{
    return g_suspendCount > 0;
}

void TextEngineExecutor::reset()
{
    m_pump.stop();
    m_first.clear();
    m_second.clear();
    m_nextJobId = 1;
    m_fontGeneration = 0;
    m_running = false;
    m_shutDown = false;
}

void TextEngineExecutor::runNextJob()
{
    // Tested again here because a scope may have begun after the timer was started. The end of
    // that scope schedules the pump anew.
    if (m_running || isSuspended())
        return;
    std::deque<Job> &queue = m_first.empty() ? m_second : m_first;
    if (queue.empty())
        return;
    // Taken out of the queue before it runs, so the job can enqueue or cancel work, even under its
    // own key, without disturbing itself.
    const Job job = std::move(queue.front());
    queue.pop_front();
    // If the job runs an event loop of its own, this flag keeps a second job from starting inside
    // it.
    m_running = true;
    runJob(job);
    m_running = false;
    schedule();
}

// No exception leaves this method; otherwise m_running would stay true and no further job would
// start.
void TextEngineExecutor::runJob(const Job &job)
{
    if (!job.work)
        return;
    try {
        job.work();
    } catch (const std::exception &e) {
        qCWarning(rvsvgcore::logSvg).noquote()
            << "TextEngineExecutor: job" << job.id << "for" << job.key << "threw:" << e.what();
    } catch (...) {
        qCWarning(rvsvgcore::logSvg).noquote()
            << "TextEngineExecutor: job" << job.id << "for" << job.key << "threw a non-std exception";
    }
}

}  // namespace rv::text
