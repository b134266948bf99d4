#pragma once

#include <QFile>
#include <QRandomGenerator>

#include "LinkManagerFixture.h"
#include "LinkProbe.h"
#include "plotter/DetectedFirmware.h"
#include "plottersim/CardController.h"
#include "plottersim/XModemReceiver.h"

// The link manager over a pty to a controller whose card takes uploads and
// answers listings, size and checksum queries from what it holds; the
// firmware is new enough for verification and the plotter is idle.
class UploadFixture : public LinkManagerFixture
{
protected:
    void SetUp() override
    {
        LinkManagerFixture::SetUp();
        if (HasFatalFailure())
            return;
        rv::plotter::JNetworkManager::Tuning tuning = LinkProbe::tuning(manager);
        tuning.deferredVerifyMs = 400;
        tuning.cleanDisconnectDelayMs = 100;
        LinkProbe::setTuning(manager, tuning);
        settings.setVerifyUploadChecksum(true);
        LinkProbe::detectedFirmware(manager).set(
            QStringLiteral("v2.11.5"), rv::plotter::DetectedFirmware::OverUsb);
        frame(rv::plottersim::SimStatus {});
        // The listing that the link's arrival started.
        ASSERT_TRUE(QTest::qWaitFor([&] { return manager.canRefresh(); }, 15000));
    }

    // A local file of size bytes of varied content.
    QString sourceFile(const QString &name, qint64 size)
    {
        QByteArray data(size, Qt::Uninitialized);
        QRandomGenerator generator(7);
        for (char &c : data)
            c = char('A' + generator.bounded(26));
        if (size > 0)
            data[size - 1] = '\n';
        const QString path = supportDir.path() + QLatin1Char('/') + name;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != size)
            ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The lines the controller received, without their endings.
    QList<QByteArray> trimmedSimLines() const
    {
        QList<QByteArray> out;
        for (const QByteArray &line : simLines())
            out.append(line.trimmed());
        return out;
    }

    // Index of the first line from `from` on that starts with prefix; -1 when none.
    qsizetype lineIndex(const QByteArray &prefix, qsizetype from = 0) const
    {
        const QList<QByteArray> lines = trimmedSimLines();
        for (qsizetype i = from; i < lines.size(); ++i) {
            if (lines.at(i).startsWith(prefix))
                return i;
        }
        return -1;
    }

    rv::plottersim::XModemReceiver receiver {sim};
    rv::plottersim::CardController controller {sim, receiver};
};
