#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

namespace rv::plotter {

// Keeps a burst of one warning from flooding the session log: a line that
// repeats the one written last is only counted, and the count is written as
// a line of its own when another line comes, when the burst has been quiet
// for quietMs, or every countIntervalMs while it lasts. A repeat after the
// quiet is written again.
class RepeatedLineLog : public QObject
{
    Q_OBJECT

public:
    explicit RepeatedLineLog(QObject *parent = nullptr);
    ~RepeatedLineLog() override;

    // Writes text as a warning of "rivvel.networking", or counts it when it
    // repeats the line written last. True when it was written.
    bool warn(const QString &text);

private:
    void writeCount();

    QString m_last;
    qint64 m_repeats = 0;
    QTimer m_quietTimer;
    QElapsedTimer m_sinceCount;
    int m_countIntervalMs = 10'000;
};

}  // namespace rv::plotter
