#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include "plotter/CommandQueueBase.h"
#include "plotter/QueuedCommand.h"

// Writes a queue's signals and the callbacks of the commands it was given into
// one list, in the order they happen: "sent 1", "completed 1 ok",
// "completed 1 failed", "success 1 <reply>", "error 1 <text>",
// "firmware 1 <number> <reply>". Replies are written with "\n" shown as "|".
class QueueRecorder
{
public:
    explicit QueueRecorder(rv::plotter::CommandQueueBase &queue)
    {
        QObject::connect(&queue, &rv::plotter::CommandQueueBase::commandSent, &m_context,
            [this](quint64 id) { events.append(QStringLiteral("sent %1").arg(id)); });
        QObject::connect(&queue, &rv::plotter::CommandQueueBase::commandCompleted, &m_context,
            [this](quint64 id, bool success) {
                events.append(QStringLiteral("completed %1 %2").arg(id).arg(success ? "ok" : "failed"));
            });
    }

    // Installs the callbacks; name is what the events call the command (a
    // fresh queue numbers its commands 1, 2, …, so tests name them so).
    rv::plotter::QueuedCommand track(rv::plotter::QueuedCommand command, const QString &name)
    {
        command.onSuccess = [this, name](const QByteArray &reply) {
            events.append(QStringLiteral("success %1 %2").arg(name, shown(reply)));
        };
        command.onError = [this, name](const QString &text) {
            events.append(QStringLiteral("error %1 %2").arg(name, text));
        };
        command.onFirmwareError = [this, name](int number, const QByteArray &reply) {
            events.append(QStringLiteral("firmware %1 %2 %3").arg(name).arg(number).arg(shown(reply)));
        };
        return command;
    }

    QStringList events;

private:
    static QString shown(const QByteArray &reply)
    {
        return QString::fromUtf8(reply).replace(QLatin1Char('\n'), QLatin1Char('|'));
    }

    QObject m_context;
};
