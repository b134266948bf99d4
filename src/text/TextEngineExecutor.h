#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>

namespace rv::text {

// Runs queued text-engine work on the GUI thread, one job per event-loop
// turn, so the interface stays responsive between jobs. Synchronous engine
// users pause it with a SuspendScope. It also counts font generations: a
// number that rises whenever the fonts the engine sees may have changed.
class TextEngineExecutor : public QObject
{
    Q_OBJECT

public:
    using Work = std::function<void()>;

    // Pauses the pump while any scope lives anywhere in the process; scopes
    // nest, and the pump restarts when the outermost one ends.
    class SuspendScope
    {
    public:
        SuspendScope();
        ~SuspendScope();
        SuspendScope(const SuspendScope &) = delete;
        SuspendScope &operator=(const SuspendScope &) = delete;
    };

    static TextEngineExecutor &instance();

    // The job's id, or 0 when the application is quitting (nothing queued).
    // Low-priority jobs wait until no other job is queued.
    quint64 enqueue(bool lowPriority, const QString &key, Work work);
    // Drops the queued jobs of that key; a running job finishes.
    void cancelJobsForKey(const QString &key);
    int pendingJobCount() const;
    void schedule();

    quint64 fontGeneration() const { return m_fontGeneration; }
    void bumpFontGeneration();

    static bool isSuspended();

    // Back to a fresh executor (for tests): no jobs, ids from 1, generation
    // 0, accepting work again.
    void reset();

signals:
    void fontGenerationChanged(quint64 generation);

private:
    struct Job
    {
        quint64 id = 0;
        QString key;
        Work work;
    };

    TextEngineExecutor();
    void ensureQuitConnection();
    void shutDown();
    void runNextJob();
    void runJob(const Job &job);
    bool canStartPump() const;

    std::deque<Job> m_first;
    std::deque<Job> m_second;
    QTimer m_pump;
    quint64 m_nextJobId = 1;
    quint64 m_fontGeneration = 0;
    bool m_running = false;
    bool m_shutDown = false;
    QMetaObject::Connection m_quitConnection;
};

}  // namespace rv::text
