#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

#include "plotter/LinkTuning.h"

namespace rv::plotter {

class INetworkAccessor;
class ConnectionState;
class LinkSettings;
class LinkTrace;

// The firmware binary and configuration files the developer panel posts to
// the controller over Wi-Fi, the files chosen for them and the name shown
// while one is on its way.
class ControllerFileUpload : public QObject
{
    Q_OBJECT

public:
    ControllerFileUpload(const LinkSettings &settings, const LinkTrace &diagnostics,
        const ConnectionState &connection, INetworkAccessor *accessor, QObject *parent = nullptr);
    ~ControllerFileUpload() override;

    void setTuning(const LinkTuning &tuning) { m_tuning = tuning; }

    QString firmwareBinary() const { return m_firmwareBinary; }
    // Both take a "file:" URL or a plain path.
    void setFirmwareBinary(const QString &path);
    QString configFile() const { return m_configFile; }
    void setConfigFile(const QString &path);
    QString lastUploadFileName() const { return m_lastUploadFileName; }
    void setLastUploadFileName(const QString &name);

    void post(bool firmware, const QString &path);

Q_SIGNALS:
    void fwBinaryChanged(QString fwBinary);
    void lastUploadFileNameChanged();
    void uploadError(QString errorMessage);
    void fwOrConfigUploadFailed(QString message);
    void uploadCompleted(bool result);
    void networkError(QString errorString);
    void receivedResponse(QByteArray data);
    void uploadFWCompleted(bool result);
    void uploadCfgCompleted(bool result);
    void progress(qint64 sent, qint64 total);
    // The progress shown is cleared.
    void progressCleared();
    // The controller's answer was no JSON: the upload fails with message.
    void malformedReply(const QString &message);
    // The controller holds the configuration; its setting should name it.
    void configUploaded(const QString &fileName);

private:
    bool readReply(const QByteArray &body, bool firmware, const QString &failureText);
    void clearDisplay();
    QString redact(const QString &text) const;

    const LinkSettings &m_settings;
    const LinkTrace &m_diagnostics;
    const ConnectionState &m_connection;
    INetworkAccessor *m_accessor;
    LinkTuning m_tuning;
    QString m_firmwareBinary;
    QString m_configFile;
    QString m_lastUploadFileName;
};

}  // namespace rv::plotter
