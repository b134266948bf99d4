#pragma once

#include <QByteArray>
#include <QObject>

class QHttpMultiPart;
class QIODevice;
class QNetworkReply;
class QNetworkRequest;

namespace rv::plotter {

// HTTP requests to the plotter's controller. The reply belongs to the caller;
// a multipart or device passed in stays the caller's too (who parents it to
// the reply). A null reply means no request was issued.
class INetworkAccessor
{
public:
    virtual ~INetworkAccessor() = default;
    virtual QNetworkReply *get(const QNetworkRequest &request) = 0;
    virtual QNetworkReply *post(const QNetworkRequest &request, QHttpMultiPart *multiPart) = 0;
    virtual QNetworkReply *post(const QNetworkRequest &request, const QByteArray &data) = 0;
    virtual QNetworkReply *post(const QNetworkRequest &request, QIODevice *data) = 0;
};

}  // namespace rv::plotter

Q_DECLARE_INTERFACE(rv::plotter::INetworkAccessor, "INetworkAccessor")
