#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace rv::app {

// Opens URLs with the platform's default handler.
class JUrlOpener : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the application (App)")

public:
    explicit JUrlOpener(QObject *parent = nullptr);

    // Virtual so tests can record the calls instead of starting a browser.
    Q_INVOKABLE virtual void open(const QString &url);
    // For links that come from the network: opened only when http or https.
    Q_INVOKABLE void openWebLink(const QString &url);
};

// True when the text is an http or https URL with a host.
bool isWebLink(const QString &url);

}  // namespace rv::app
