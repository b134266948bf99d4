// Runs the queue panel's Quick Tests over a real job queue in a temporary
// folder, published as the application publishes it: App.vantorJobQueue and
// the uncreatable type of "RivvelVantor". The folder
// starts with one job folder that can't be restored, so the queue's banner
// has something to say. "generatingQueue" is a second real queue that
// generates merge orders as the application's does, with a real document
// controller, settings ("generationSettings") and the Scriveno's machine
// description, whose margin floors make an order ask; it waits before
// generating, so only the question runs. The settings live in isolated
// user folders.
#include <QDir>
#include <QFile>
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QUuid>
#include <QtQuickTest/quicktest.h>

#include <memory>

#include "app/AppContext.h"
#include "app/AppServices.h"
#include "app/RvModalRegistry.h"
#include "document/svgConverter.h"
#include "queue/RvVantorJob.h"
#include "queue/RvVantorJobQueue.h"
#include "renderer/BezierGrouping.h"
#include "rvtest/IsolatedUserFolders.h"
#include "settings/JSettings.h"
#include "settings/MachineID.h"
#include "settings/PlotterConfigManager.h"

namespace rv::queue {

// The queue's ordinary state setter, as its engine uses it.
struct QueueProbe
{
    static void setState(RvVantorJobQueue &queue, RvVantorJob *job, RvVantorJobQueue::JobState state)
    {
        queue.setJobState(job, state);
    }
};

}  // namespace rv::queue

using rv::queue::RvVantorJobQueue;

// What the tests do to the queue that QML can't: files to upload and jobs
// put into a given state.
class QueueQmlFixture : public QObject
{
    Q_OBJECT

public:
    QueueQmlFixture(RvVantorJobQueue *queue, const QString &folder, QObject *parent)
        : QObject(parent)
        , m_queue(queue)
        , m_folder(folder)
    { }

    // A merge order's rows, as a shop would send them.
    Q_INVOKABLE QString csvFile() const
    {
        const QString path = m_folder + QStringLiteral("/rows.csv");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("name\nAda\n");
        return path;
    }

    // A small G-code file of that name, as a generation would leave it.
    Q_INVOKABLE QString gcodeFile(const QString &fileName) const
    {
        const QString path = m_folder + QStringLiteral("/") + fileName;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("G0 X1 Y1\nG1 X10 Y10\n");
        return path;
    }

    // Queues an upload of a fresh file under the job name; its id, or "".
    Q_INVOKABLE QString addUpload(const QString &jobName)
    {
        const QString path = gcodeFile(QUuid::createUuid().toString(QUuid::WithoutBraces) + ".gcode");
        if (!m_queue->enqueueGCodeUpload(path, false, jobName, 0, 0, 0))
            return QString();
        const QList<rv::queue::RvVantorJob *> jobs = m_queue->jobs();
        return jobs.isEmpty() ? QString() : jobs.last()->idString();
    }

    Q_INVOKABLE void setState(const QString &id, int state)
    {
        if (rv::queue::RvVantorJob *job = m_queue->jobById(QUuid::fromString(id)))
            rv::queue::QueueProbe::setState(*m_queue, job, RvVantorJobQueue::JobState(state));
    }

private:
    RvVantorJobQueue *m_queue;
    QString m_folder;
};

class QueueQmlTestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable() { rv::test::IsolatedUserFolders::installForProcess(); }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        // Each test file has an engine of its own; the types are registered once.
        static const bool registered = [] {
            rv::app::AppContext::registerQmlTypes();
            return true;
        }();
        Q_UNUSED(registered);
        const QString root = m_dir.path() + QStringLiteral("/vantor-queue");
        const QString broken
            = root + QStringLiteral("/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QDir().mkpath(broken);
        QFile manifest(broken + QStringLiteral("/manifest.json"));
        if (manifest.open(QIODevice::WriteOnly))
            manifest.write("{ not json");
        manifest.close();

        m_queue = std::make_unique<RvVantorJobQueue>();
        m_queue->setStorageRoot(root);
        m_queue->initialize();
        rv::app::AppServices &app = rv::app::AppServices::of(*engine);
        app.setVantorJobQueue(m_queue.get());
        app.setModalRegistry(&m_registry);
        engine->rootContext()->setContextProperty(
            QStringLiteral("queueFixture"), new QueueQmlFixture(m_queue.get(), m_dir.path(), engine));
        publishGeneratingQueue(*engine);
    }

    void cleanupTestCase()
    {
        m_generating.reset();
        m_converter.reset();
    }

private:
    void publishGeneratingQueue(QQmlEngine &engine)
    {
        m_generating.reset();
        m_converter.reset();
        m_settings = std::make_unique<rv::settings::JSettings>();
        m_machine = std::make_unique<rv::settings::PlotterConfigManager>();
        m_machine->setSettings(m_settings.get());
        m_machine->setMachineType(rv::settings::Machine::Scriveno85);
        m_converter = std::make_unique<rv::document::svgConverter>(&m_live);
        m_converter->setSettings(m_settings.get());
        m_generating = std::make_unique<RvVantorJobQueue>();
        m_generating->setStorageRoot(m_dir.path() + QStringLiteral("/generating-queue"));
        m_generating->setSettings(m_settings.get());
        m_generating->setConverter(m_converter.get());
        m_generating->setPlotterConfigManager(m_machine.get());
        RvVantorJobQueue::Timings timings;
        timings.rerenderSettleMs = 600'000;
        m_generating->setTimings(timings);
        m_generating->initialize();
        engine.rootContext()->setContextProperty(QStringLiteral("generatingQueue"), m_generating.get());
        engine.rootContext()->setContextProperty(QStringLiteral("generationSettings"), m_settings.get());
    }

    // Outlive the engine, which ends inside the test run.
    QTemporaryDir m_dir;
    rv::app::RvModalRegistry m_registry;
    std::unique_ptr<RvVantorJobQueue> m_queue;
    std::unique_ptr<rv::settings::JSettings> m_settings;
    std::unique_ptr<rv::settings::PlotterConfigManager> m_machine;
    rv::renderer::BezierGrouping m_live;
    std::unique_ptr<rv::document::svgConverter> m_converter;
    std::unique_ptr<RvVantorJobQueue> m_generating;
};

QUICK_TEST_MAIN_WITH_SETUP(queue_panel, QueueQmlTestSetup)

#include "QueueQmlTestMain.moc"
