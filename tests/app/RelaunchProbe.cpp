// Test program for the relaunch: as "parent" it arms a relaunch request and
// schedules itself as "child" the way the process entry does at shutdown; as
// "child" it writes what it found at start-up to <folder>/child.json.
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QSaveFile>

#include <cstring>

#include "app/RelaunchScheduler.h"
#include "app/RvRelaunchRequest.h"

namespace {

void touch(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

int runChild(const QString &folder)
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QJsonObject report;
    report["scaleFactor"]
        = env.contains("QT_SCALE_FACTOR") ? QJsonValue(env.value("QT_SCALE_FACTOR")) : QJsonValue();
    report["marker"] = env.contains("RV_UI_SCALE_FROM_SETTINGS");
    report["hookRanBefore"] = QFile::exists(folder + "/hook");
    report["teardownBefore"] = QFile::exists(folder + "/teardown");
    QSaveFile out(folder + "/child.json");
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write(QJsonDocument(report).toJson());
    return out.commit() ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 64;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (std::strcmp(argv[2], "child") == 0)
        return runChild(folder);

    rv::app::RelaunchScheduler scheduler(rv::app::relaunchApplication);
    scheduler.setBeforeLaunch([folder] { touch(folder + "/hook"); });
    {
        QCoreApplication app(argc, argv);
        rv::app::RvRelaunchRequest request;
        if (!request.arm())
            return 2;
        if (!scheduler.schedule(QCoreApplication::applicationFilePath(), {folder, "child"},
                rv::app::relaunchEnvironment(QProcessEnvironment::systemEnvironment())))
            return 3;
    }
    // Everything of the run has ended; only the scheduler is left.
    touch(folder + "/teardown");
    return 0;
}
