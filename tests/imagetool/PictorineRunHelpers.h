#pragma once

#include <QImage>
#include <QImageWriter>
#include <QObject>
#include <QSemaphore>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <utility>

#include "imagetool/PictorineBackend.h"

namespace rv::test {

// The signals of a run as they reach the GUI thread. The worker emits from a
// pool thread, so a plain QSignalSpy on the GUI side would read arguments of
// later emissions; each connection here copies its own.
class RunLog : public QObject
{
public:
    explicit RunLog(imagetool::PictorineBackend *backend)
    {
        connect(backend, &imagetool::PictorineBackend::isProcessingChanged, this, [this](bool on) {
            events << QStringLiteral("isProcessingChanged(%1)").arg(on ? "true" : "false");
        });
        connect(backend, &imagetool::PictorineBackend::processingStarted, this,
            [this] { events << "processingStarted"; });
        connect(backend, &imagetool::PictorineBackend::svgOutputChanged, this,
            [this] { events << "svgOutputChanged"; });
        connect(backend, &imagetool::PictorineBackend::processingCompleted, this,
            [this] { events << "processingCompleted"; });
        connect(backend, &imagetool::PictorineBackend::processingCancelled, this,
            [this] { events << "processingCancelled"; });
        connect(backend, &imagetool::PictorineBackend::processingFailed, this,
            [this](const QString &error) { events << "processingFailed(" + error + ")"; });
        connect(backend, &imagetool::PictorineBackend::statusMessageChanged, this,
            [this](const QString &text) { statuses << text; });
        connect(backend, &imagetool::PictorineBackend::processingStageChanged, this,
            [this](const QString &stage) { stages << stage; });
        connect(backend, &imagetool::PictorineBackend::processingProgressChanged, this,
            [this](double value) { progress << value; });
    }

    bool ended() const
    {
        for (const QString &event : events)
            if (event == "processingCompleted" || event == "processingCancelled"
                || event.startsWith("processingFailed"))
                return true;
        return false;
    }

    QStringList events;  // every run signal but progress and status
    QStringList statuses;
    QStringList stages;
    QList<double> progress;
};

// Waits for the run's end signal and what the worker posts after it.
inline bool waitForRunEnd(const RunLog &log, int timeoutMs = 120000)
{
    if (!QTest::qWaitFor([&] { return log.ended(); }, timeoutMs))
        return false;
    QTest::qWait(50);
    return true;
}

// A picture of flat colour blocks with a dark outline: something to paint
// and edges to trace.
inline QImage blockPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            QColor color = x < width / 2 ? (y < height / 2 ? QColor(220, 40, 30) : QColor(30, 90, 200))
                                         : (y < height / 2 ? QColor(250, 250, 250) : QColor(40, 160, 60));
            if (x % (width / 4) < 2 || y % (height / 4) < 2)
                color = QColor(10, 10, 10);
            image.setPixelColor(x, y, color);
        }
    }
    return image;
}

// Colour gradients crossed by fine stripes and dots: work for large and
// small brushes alike.
inline QImage detailedPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            QColor color(x * 255 / width, 80 + y * 150 / height, 255 - (x + y) * 255 / (width + height));
            if ((x / 4) % 5 == 0 || ((x / 3) % 4 == 0 && (y / 3) % 4 == 0))
                color = QColor(20, 20, 40);
            image.setPixelColor(x, y, color);
        }
    return image;
}

inline QString writePicture(
    const QTemporaryDir &dir, const QImage &image, const QString &name = "picture.png")
{
    const QString path = dir.filePath(name);
    EXPECT_TRUE(QImageWriter(path, "png").write(image));
    return path;
}

// Holds the conversion worker where it announces the pipeline (or logs
// `step`) until the test opens the gate, so what the test does meanwhile
// lands while that run is surely under way. Holds the first run that gets
// there only.
class PipelineGate
{
public:
    explicit PipelineGate(QString step = QStringLiteral("Running base pipeline (for caching)..."))
        : m_step(std::move(step))
    {
        s_active = this;
        m_previous = qInstallMessageHandler(&PipelineGate::handle);
    }
    ~PipelineGate()
    {
        open();
        if (m_held)
            QTest::qWaitFor([this] { return m_left.load(); });
        qInstallMessageHandler(m_previous);
        s_active = nullptr;
    }
    PipelineGate(const PipelineGate &) = delete;
    PipelineGate &operator=(const PipelineGate &) = delete;

    bool waitUntilHeld(int timeoutMs = 60000) const
    {
        return QTest::qWaitFor([this] { return m_held.load(); }, timeoutMs);
    }
    void open()
    {
        if (!m_opened.exchange(true))
            m_gate.release();
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        PipelineGate *gate = s_active;
        const QtMessageHandler previous = gate ? gate->m_previous : nullptr;
        if (gate && message.contains(gate->m_step)
            && !gate->m_held.exchange(true)) {
            // A forgotten gate must not hang the run for good.
            gate->m_gate.tryAcquire(1, 60000);
            gate->m_left = true;
        }
        if (previous)
            previous(type, context, message);
    }

    static inline std::atomic<PipelineGate *> s_active {nullptr};
    const QString m_step;
    QtMessageHandler m_previous = nullptr;
    QSemaphore m_gate;
    std::atomic<bool> m_held {false};
    std::atomic<bool> m_left {false};
    std::atomic<bool> m_opened {false};
};

// Keeps every thread of Qt's global pool busy, so tasks started meanwhile
// wait in its queue until release().
class PoolBlocker
{
public:
    PoolBlocker()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        m_count = pool->maxThreadCount();
        for (int i = 0; i < m_count; ++i)
            pool->start([started = m_started, gate = m_gate] {
                started->release();
                gate->acquire();
            });
        m_started->acquire(m_count);
    }
    ~PoolBlocker() { release(); }
    void release()
    {
        m_gate->release(m_count - m_released);
        m_released = m_count;
    }

private:
    int m_count = 0;
    int m_released = 0;
    // Shared with the tasks, which may still be leaving acquire() when the
    // blocker is gone.
    std::shared_ptr<QSemaphore> m_started = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
};

}  // namespace rv::test
