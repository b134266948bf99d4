/*
 * Records trace events in a bounded ring in memory and, when a file could be opened, as one JSON
 * object per line. One mutex guards the ring, the stream and the file, so events may come from
 * several threads. The current recorder is a shared atomic pointer that owns nothing; a recorder
 * removes itself from it on destruction.
 */
#include "app/TraceRecorder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>

namespace rv::app {

namespace {

std::atomic<TraceRecorder *> g_current {nullptr};

// Gives the wall-clock time to which the millisecond offsets of the later lines are added to get
// real times.
QByteArray anchorLine()
{
    const QJsonObject anchor {
        {QStringLiteral("anchor"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {QStringLiteral("supportInfoVersion"), 1},
    };
    return QJsonDocument(anchor).toJson(QJsonDocument::Compact);
}

}  // namespace

TraceRecorder::TraceRecorder(const QString &path)
{
    m_clock.start();
    m_stream.setEncoding(QStringConverter::Utf8);
    // With an empty path, or when opening fails, the recorder still works but keeps events only in
    // the ring.
    if (path.isEmpty())
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    m_stream.setDevice(&m_file);
    m_stream << QString::fromUtf8(anchorLine()) << '\n';
    m_stream.flush();
}

TraceRecorder::~TraceRecorder()
{
    // A newer recorder that took over stays current.
    TraceRecorder *self = this;
    g_current.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    close();
}

TraceRecorder *TraceRecorder::current()
{
    return g_current.load(std::memory_order_acquire);
}

void TraceRecorder::setCurrent(TraceRecorder *recorder)
{
    g_current.store(recorder, std::memory_order_release);
}

QString TraceRecorder::categoryName(TraceCategory category)
{
    switch (category) {
    case TraceCategory::Transport:
        return QStringLiteral("Transport");
    case TraceCategory::Job:
        return QStringLiteral("Job");
    case TraceCategory::Upload:
        return QStringLiteral("Upload");
    case TraceCategory::Document:
        return QStringLiteral("Document");
    case TraceCategory::Generation:
        return QStringLiteral("Generation");
    case TraceCategory::App:
        return QStringLiteral("App");
    }
    // Reached only by a value outside the enum; without a default label the compiler can warn
    // about a category that is not handled.
    return QStringLiteral("Unknown");
}

void TraceRecorder::record(TraceCategory category, const char *event, const QVariantMap &fields)
{
    // Built outside the lock. QJsonDocument sorts keys, so "t" is put in
    // front by hand: "cat", "ev" and "f" already sort after it.
    const QString name = QString::fromLatin1(event);
    QJsonObject object {{QStringLiteral("cat"), categoryName(category)}, {QStringLiteral("ev"), name}};
    if (!fields.isEmpty())
        object.insert(QStringLiteral("f"), QJsonObject::fromVariantMap(fields));
    // mid(1) cuts the opening brace so that the time can go in front: {"cat":"Job","ev":"x"} is
    // written as {"t":12,"cat":"Job","ev":"x"}.
    const QByteArray body = QJsonDocument(object).toJson(QJsonDocument::Compact).mid(1);

    QMutexLocker locker(&m_lock);
    // Read under the lock so "t" never decreases along the file.
    const qint64 t = m_clock.elapsed();
    // Stored before the file check, so recent events stay available after close().
    m_ring.push_back(TraceEvent {t, category, name, fields});
    while (m_ring.size() > std::size_t(kRingSize))
        m_ring.pop_front();
    if (!m_file.isOpen())
        return;
    m_stream << "{\"t\":" << t << ',' << QString::fromUtf8(body) << '\n';
    // Flushed for each event, so the lines written so far survive a crash of the program.
    m_stream.flush();
    // A stream error persists until it is reset and would keep later events out of the file.
    if (m_stream.status() != QTextStream::Ok)
        m_stream.resetStatus();
}

QString TraceRecorder::recentEventsText(int count) const
{
    QMutexLocker locker(&m_lock);
    if (count <= 0)
        return {};
    // With 8 events and a count of 5 this starts at index 3. The comparison comes first because
    // the subtraction is unsigned and would wrap when the ring holds fewer events than asked for.
    const std::size_t first = m_ring.size() > std::size_t(count) ? m_ring.size() - std::size_t(count) : 0;
    QStringList lines;
    for (std::size_t i = first; i < m_ring.size(); ++i) {
        const TraceEvent &event = m_ring[i];
        QString line = QString::number(event.t).rightJustified(8) + QLatin1String("ms  ")
            + categoryName(event.category).leftJustified(10) + QLatin1String("  ") + event.name;
        for (auto it = event.fields.cbegin(); it != event.fields.cend(); ++it)
            line += QLatin1String("  ") + it.key() + QLatin1Char('=') + it.value().toString();
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

void TraceRecorder::close()
{
    QMutexLocker locker(&m_lock);
    // Makes a second call harmless, as when the destructor follows an explicit close().
    if (!m_file.isOpen())
        return;
    m_stream.flush();
    m_file.close();
}

}  // namespace rv::app
