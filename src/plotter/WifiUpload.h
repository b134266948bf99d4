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

class INetworkAccessor;
class ILinkDiagnostics;

// A file's POST to the controller's card over Wi-Fi: its wait at the HTTP
// gate, the request, its progress, the firmware's own refusal on the status
// channel, and the reading of the answer.
class WifiUpload : public QObject
{
    Q_OBJECT

public:
    // What the POST tells the link it runs over.
    class Link
    {
    public:
        virtual ~Link() = default;
        virtual bool firmwareVerifies() const = 0;
        // The POST holds the line from now on.
        virtual void transferStarted() = 0;
        // The POST never started after all.
        virtual void transferStopped() = 0;
        // The POST's answer came: the line is free for what waited for it.
        virtual void transferFinished() = 0;
        // Calls noteAllBytesSent once sent reaches total.
        virtual void progress(qint64 sent, qint64 total) = 0;
        virtual void failed(const QString &message) = 0;
        // The file is on the card as far as the POST can tell.
        virtual void succeeded() = 0;
    };

    // Where a POST went: the partial file is removed from there on a cancel.
    struct Target
    {
        QString cardName;
        QString authority;
    };

    WifiUpload(std::unique_ptr<Link> link, INetworkAccessor *accessor,
        std::shared_ptr<PlotterHttpAdmission> admission, QObject *parent = nullptr);
    ~WifiUpload() override;

    void setTuning(const LinkTuning &tuning) { m_tuning = tuning; }
    void setDiagnostics(ILinkDiagnostics *diagnostics) { m_diagnostics = diagnostics; }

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

private:
    void onAdmitted(AdmissionOutcome outcome, AdmissionGrant grant, const QUrl &url, quint64 generation,
        const QString &destination);
    void onProgress(qint64 sent, qint64 total);
    void onFinished(QNetworkReply *finished);
    QString redact(const QString &text) const;

    const std::unique_ptr<Link> m_linkOwner;
    Link &m_link;
    INetworkAccessor *m_accessor;
    std::shared_ptr<PlotterHttpAdmission> m_admission;
    LinkTuning m_tuning;
    ILinkDiagnostics *m_diagnostics = nullptr;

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
