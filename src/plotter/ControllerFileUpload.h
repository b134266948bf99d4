#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

#include "plotter/LinkTuning.h"

namespace rv::plotter {

class INetworkAccessor;
class ILinkDiagnostics;

// The firmware binary and configuration files the developer panel posts to
// the controller over Wi-Fi, the files chosen for them and the name shown
// while one is on its way.
class ControllerFileUpload : public QObject
{
    Q_OBJECT

public:
    // What the POSTs ask of the link they run beside.
    class Link
    {
    public:
        virtual ~Link() = default;
        // The controller takes one file at a time.
        virtual bool transferInProgress() const = 0;
        // The address saved in the settings the link was given.
        virtual QString plotterAddress() const = 0;
        virtual void progress(qint64 sent, qint64 total) = 0;
        // The progress shown is cleared.
        virtual void clearProgress() = 0;
        // The controller's answer was no JSON: the link fails the upload and
        // gives the text it reports.
        virtual QString replyMalformed() = 0;
        // The controller holds the configuration; its setting should name it.
        virtual void configUploaded(const QString &fileName) = 0;
    };

    ControllerFileUpload(std::unique_ptr<Link> link, INetworkAccessor *accessor, QObject *parent = nullptr);
    ~ControllerFileUpload() override;

    void setTuning(const LinkTuning &tuning) { m_tuning = tuning; }
    void setDiagnostics(ILinkDiagnostics *diagnostics) { m_diagnostics = diagnostics; }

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

private:
    bool readReply(const QByteArray &body, bool firmware, const QString &failureText);
    void clearDisplay();
    QString redact(const QString &text) const;

    const std::unique_ptr<Link> m_linkOwner;
    Link &m_link;
    INetworkAccessor *m_accessor;
    LinkTuning m_tuning;
    ILinkDiagnostics *m_diagnostics = nullptr;
    QString m_firmwareBinary;
    QString m_configFile;
    QString m_lastUploadFileName;
};

}  // namespace rv::plotter
