#pragma once

#include <QNetworkAccessManager>
#include <QObject>

#include "plotter/INetworkAccessor.h"

namespace rv::plotter {

// INetworkAccessor over one QNetworkAccessManager; every call is forwarded as is.
class QtNetworkAccessor : public QObject, public INetworkAccessor
{
    Q_OBJECT
    Q_INTERFACES(rv::plotter::INetworkAccessor)

public:
    explicit QtNetworkAccessor(QObject *parent = nullptr);

    QNetworkReply *get(const QNetworkRequest &request) override;
    QNetworkReply *post(const QNetworkRequest &request, QHttpMultiPart *multiPart) override;
    QNetworkReply *post(const QNetworkRequest &request, const QByteArray &data) override;
    QNetworkReply *post(const QNetworkRequest &request, QIODevice *data) override;

private:
    QNetworkAccessManager m_manager;
};

}  // namespace rv::plotter
