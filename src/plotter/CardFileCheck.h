#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "plotter/LinkTuning.h"

namespace rv::plotter {

struct CardQueries;
class ConnectionState;
class HttpCommandQueue;
class SdListingSource;
class UploadVerifier;
class UsbCommandQueue;

// Asks the card, after the fact, whether a file uploaded earlier is there as
// it was sent: a fresh listing first, then its size and checksum. For an
// upload whose own verification could not run because the link went first.
// One check at a time; its verdict comes on a later turn of the event loop.
class CardFileCheck : public QObject
{
    Q_OBJECT

public:
    enum class Verdict {
        Verified = 0,  // the card holds the file as sent
        Unverified = 1,  // the card answered, but proved nothing
        Failed = 2,  // the file is not on the card, or not as sent
        Interrupted = 3,  // the link went again before the card answered
    };
    Q_ENUM(Verdict)

    CardFileCheck(const CardQueries &queries, const ConnectionState &connection, UsbCommandQueue *usbQueue,
        HttpCommandQueue *httpQueue, SdListingSource &listing, QObject *parent = nullptr);
    ~CardFileCheck() override;

    void setTuning(const LinkTuning &tuning);
    // Checks cardName (relative to the card's root) against the local file;
    // 0 while another check runs.
    quint64 start(const QString &localPath, const QString &cardName);
    // The link went: a running check ends as interrupted.
    void interrupt();

Q_SIGNALS:
    void checkFinished(quint64 checkId, rv::plotter::CardFileCheck::Verdict verdict, const QString &reason);

private:
    void onListing(bool ok);
    // Delivers the verdict of the running check, once.
    void finish(Verdict verdict, const QString &reason);

    const ConnectionState &m_connection;
    SdListingSource &m_listing;
    // Made before the verifier, which keeps a reference to it.
    QString m_localPath;
    std::unique_ptr<UploadVerifier> m_verifier;
    quint64 m_lastId = 0;
    quint64 m_id = 0;  // the running check, 0 when none
    bool m_finishing = false;  // its verdict is on its way
    quint64 m_listingId = 0;
    QString m_cardName;
};

}  // namespace rv::plotter
