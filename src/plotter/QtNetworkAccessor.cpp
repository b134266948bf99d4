#include "plotter/QtNetworkAccessor.h"

#include <QNetworkReply>

namespace rv::plotter {

QtNetworkAccessor::QtNetworkAccessor(QObject *parent)
    : QObject(parent)
    , m_manager(this)
{ }

QNetworkReply *QtNetworkAccessor::get(const QNetworkRequest &request)
{
    return m_manager.get(request);
}

QNetworkReply *QtNetworkAccessor::post(const QNetworkRequest &request, QHttpMultiPart *multiPart)
{
    return m_manager.post(request, multiPart);
}

QNetworkReply *QtNetworkAccessor::post(const QNetworkRequest &request, const QByteArray &data)
{
    return m_manager.post(request, data);
}

QNetworkReply *QtNetworkAccessor::post(const QNetworkRequest &request, QIODevice *data)
{
    return m_manager.post(request, data);
}

}  // namespace rv::plotter
