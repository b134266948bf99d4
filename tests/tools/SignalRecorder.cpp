/*
 * Connects the signals of watched objects to one slot through the meta-object system and finds out
 * there which signal of which object arrived.
 */
#include "SignalRecorder.h"

#include <QMetaMethod>

void SignalRecorder::watch(QObject *source, const QString &prefix)
{
    m_prefixes.insert(source, prefix);
    const QMetaObject *meta = source->metaObject();
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("record()"));
    // Starting past QObject's own methods leaves out destroyed and objectNameChanged.
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal && method.parameterCount() == 0)
            connect(source, method, this, slot);
    }
}

void SignalRecorder::ignore(const QStringList &signalNames)
{
    for (const QString &name : signalNames)
        m_ignored.insert(name);
}

// Must run through a signal connection: in a direct call sender() is null.
void SignalRecorder::record()
{
    const QMetaMethod signal = sender()->metaObject()->method(senderSignalIndex());
    const QString name = QString::fromLatin1(signal.name());
    if (!m_ignored.contains(name))
        names.append(m_prefixes.value(sender()) + name);
}
