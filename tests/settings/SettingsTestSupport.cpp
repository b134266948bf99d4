#include "SettingsTestSupport.h"

#include <QDir>
#include <QMetaMethod>
#include <QSettings>
#include <QStandardPaths>

namespace rv::test {

SignalLog::SignalLog(QObject *source)
{
    const QMetaObject *meta = source->metaObject();
    const int recordIndex = metaObject()->indexOfSlot("record()");
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal
            || method.enclosingMetaObject() == &QObject::staticMetaObject)
            continue;
        m_spies.push_back(std::make_unique<QSignalSpy>(source, method));
        connect(source, method, this, metaObject()->method(recordIndex));
    }
}

void SignalLog::record()
{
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

namespace {

QStringList g_messages;

void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages << message;
}

}  // namespace

MessageCapture::MessageCapture()
{
    g_messages.clear();
    m_previous = qInstallMessageHandler(collect);
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(m_previous);
}

const QStringList &MessageCapture::messages() const
{
    return g_messages;
}

bool MessageCapture::contains(const QString &text) const
{
    return g_messages.contains(text);
}

void resetSettingsStores()
{
    qunsetenv("RV_SETTINGS_INIFORMAT");
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings store(
            format, QSettings::UserScope, QStringLiteral("Rivvel"), QStringLiteral("Rivvel Vantor"));
        store.clear();
        store.sync();
    }
}

QString settingsFilePath(bool iniFormat)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + (iniFormat ? QStringLiteral("/Rivvel/Rivvel Vantor.ini")
                     : QStringLiteral("/Rivvel/Rivvel Vantor.conf"));
}

}  // namespace rv::test
