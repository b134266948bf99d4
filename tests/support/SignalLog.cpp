/*
 * Logs the signals of one object with their arguments, in a single list that keeps the order
 * across different signals. A QSignalSpy per signal holds the arguments, and record() turns the
 * newest ones into an entry such as "moved(1, 2)".
 */
#include "rvtest/SignalLog.h"

#include <QMetaMethod>

namespace rv::test {

SignalLog::SignalLog(QObject *source)
{
    const QMetaObject *meta = source->metaObject();
    // record() takes no arguments, so a signal of any signature can be connected to it.
    const int recordIndex = metaObject()->indexOfSlot("record()");
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        // A signal with default arguments has cloned shorter forms that fire
        // with it; one entry per emission is enough.
        if (method.methodType() != QMetaMethod::Signal || (method.attributes() & QMetaMethod::Cloned)
            || method.enclosingMetaObject() == &QObject::staticMetaObject)
            continue;
        // The spy connects first: slots run in connection order, so it already holds the emission
        // when record() reads its last entry.
        m_spies.push_back(std::make_unique<QSignalSpy>(source, method));
        connect(source, method, this, metaObject()->method(recordIndex));
    }
}

QStringList SignalLog::names() const
{
    QStringList names;
    for (const QString &entry : m_entries)
        names << entry.section(QLatin1Char('('), 0, 0);
    return names;
}

void SignalLog::record()
{
    // sender() and senderSignalIndex() are valid only while the slot runs for a signal.
    const QMetaMethod signal = sender()->metaObject()->method(senderSignalIndex());
    for (const auto &spy : m_spies) {
        if (spy->signal() != signal.methodSignature())
            continue;
        QStringList args;
        for (const QVariant &arg : spy->constLast())
            args << arg.toString();
        m_entries << QString::fromLatin1(signal.name()) + QLatin1Char('(') + args.join(QStringLiteral(", "))
                + QLatin1Char(')');
        return;
    }
}

}  // namespace rv::test
