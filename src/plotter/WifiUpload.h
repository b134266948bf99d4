#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "plotter/LinkTuning.h"
#include "plotter/PlotterHttpAdmission.h"

class QFile;
class QHttpMultiPart;
class QNetworkReply;
class QUrl;

namespace rv::plotter {

class ConnectionState;
class DetectedFirmware;
class INetworkAccessor;
class LinkTrace;

// A file's POST to the controller's card over Wi-Fi: its wait at the HTTP
// gate, the request, its progress, the firmware's own refusal on the status
// channel, and the reading of the answer.
class WifiUpload : public QObject
{
    Q_OBJECT

public:
    // Where a POST went: the partial file is removed from there on a cancel.
    struct Target
    {
        QString cardName;
        QString authority;
    };

    WifiUpload(ConnectionState &connection, const DetectedFirmware &firmware, const LinkTrace &diagnostics,
        INetworkAccessor *accessor, std::shared_ptr<PlotterHttpAdmission> admission,
        QObject *parent = nullptr);
    ~WifiUpload() override;

    void setTuning(const LinkTuning &tuning) { m_tuning = tuning; }

    // Forgets what the last POST left behind.
    void prepare();
    // Waits for the gate, then posts form (taken over) to url.
    void post(const QUrl &url, QHttpMultiPart *form, const QString &destination);
    // Stops the POST in progress without reporting anything.
    void abortReply();
    // Gives up the wait at the gate; the waiting form goes with it.
    void abandonAdmission();
    // The firmware refused the file on the status channel: no room, or a
    // size that is not the one sent (sentSize) and may be another transfer's.
    void noteRefusal(bool noSpace, const QString &value, qint64 sentSize);
    void clearRefusal() { m_refusal.clear(); }
    // Every byte went out: a transport error after that may still have left
    // the file whole on the card. The link says so from the progress of any
    // POST it watches, the controller-file POSTs included.
    void noteAllBytesSent() { m_allBytesSent = true; }

    bool isPosting() const { return !m_reply.isNull(); }
    bool isWaitingForAdmission() const { return m_waitingForAdmission; }
    QString refusal() const { return m_refusal; }
    // Whether the firmware verified uploads when the POST began.
    bool verifySupported() const { return m_verifySupported; }
    std::optional<Target> target() const { return m_target; }

    // The form's file parts stream the file; the form takes it over.
    static QHttpMultiPart *buildForm(
        QFile *file, const QStringList &leadingNames, const QString &sizeName, const QString &fileName);
    // The controller's busy or low-memory answer in words, or empty.
    static QString busyOrLowMemoryText(int status, const QNetworkReply *reply, const QByteArray &body);
    // What the user is told of a failed POST without a text of the plotter's own.
    static QString failureText(int status);

Q_SIGNALS:
    // The POST holds the line from now on.
    void transferStarted();
    // The POST's answer came: the line is free for what waited for it.
    void transferFinished();
    // The link calls noteAllBytesSent once sent reaches total.
    void progress(qint64 sent, qint64 total);
    void failed(const QString &message);
    // The file is on the card as far as the POST can tell.
    void succeeded();

private:
    void onAdmitted(AdmissionOutcome outcome, AdmissionGrant grant, const QUrl &url, quint64 generation,
        const QString &destination);
    void onProgress(qint64 sent, qint64 total);
    void onFinished(QNetworkReply *finished);
    QString redact(const QString &text) const;

    ConnectionState &m_connection;
    const DetectedFirmware &m_firmware;
    const LinkTrace &m_diagnostics;
    INetworkAccessor *m_accessor;
    std::shared_ptr<PlotterHttpAdmission> m_admission;
    LinkTuning m_tuning;

    QPointer<QNetworkReply> m_reply;
    QPointer<QHttpMultiPart> m_waitingForm;
    std::optional<Target> m_target;
    AdmissionGrant m_grant;
    AdmissionTicket m_ticket;
    quint64 m_generation = 0;
    bool m_waitingForAdmission = false;
    bool m_allBytesSent = false;
    bool m_verifySupported = false;
    QString m_refusal;
};

}  // namespace rv::plotter
