#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QString>
#include <QTextStream>
#include <QVariantMap>

#include <deque>

namespace rv::app {

enum class TraceCategory : int { Transport = 0, Job = 1, Upload = 2, Document = 3, Generation = 4, App = 5 };

struct TraceEvent
{
    qint64 t = 0;  // milliseconds since the recorder was created
    TraceCategory category = TraceCategory::App;
    QString name;
    QVariantMap fields;
};

// The structured trace of one run: the last 200 events in memory and every
// event as one JSON line in "trace.jsonl" (when a path was given and opened).
// Any thread may record; recording sites go through current() and record
// only when it is not null.
class TraceRecorder
{
public:
    static constexpr int kRingSize = 200;

    // An empty path keeps only the ring.
    explicit TraceRecorder(const QString &path);
    ~TraceRecorder();

    TraceRecorder(const TraceRecorder &) = delete;
    TraceRecorder &operator=(const TraceRecorder &) = delete;

    static TraceRecorder *current();
    static void setCurrent(TraceRecorder *recorder);
    static QString categoryName(TraceCategory category);

    // The event name is Latin-1.
    void record(TraceCategory category, const char *event, const QVariantMap &fields = {});
    // The last `count` events as aligned text lines, oldest first.
    QString recentEventsText(int count) const;
    void close();

private:
    mutable QMutex m_lock;
    QElapsedTimer m_clock;
    QFile m_file;
    QTextStream m_stream;
    std::deque<TraceEvent> m_ring;
};

}  // namespace rv::app
