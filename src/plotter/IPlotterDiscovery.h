#pragma once

#include <QObject>
#include <QString>

namespace rv::plotter {

// Confirms a plotter by its host name; the link manager asks it when the
// saved Wi-Fi plotter does not answer.
class IPlotterDiscovery : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void verifyPlotterByHostnameResolution(const QString &hostname) = 0;

Q_SIGNALS:
    void plotterVerified(QString ipAddress);
    void plotterVerificationFailed(QString reason);
};

}  // namespace rv::plotter
