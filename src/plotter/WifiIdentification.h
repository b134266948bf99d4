#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>

#include "plotter/LinkTuning.h"

class QByteArray;
class QUrl;

namespace rv::plotter {

class HttpCommandQueue;

// Asks the Wi-Fi plotter which firmware it runs: the question waits while a
// transfer holds the controller, a bare "ok" is asked again a few times, and
// an answer to a question of an earlier session is dropped.
class WifiIdentification : public QObject
{
    Q_OBJECT

public:
    // What the question reads of the link and tells it.
    class Link
    {
    public:
        virtual ~Link() = default;
        // Empty when no plotter address is saved.
        virtual QString plotterAddress() const = 0;
        virtual bool channelUp() const = 0;
        virtual bool transferInProgress() const = 0;
        // A version is known already, and whether it was read over USB.
        virtual bool firmwareKnown() const = 0;
        virtual bool firmwareKnownOverUsb() const = 0;
        virtual void firmwareDetected(const QString &version) = 0;
        virtual void trace(const QString &event, const QVariantMap &fields) = 0;
    };

    WifiIdentification(std::unique_ptr<Link> link, HttpCommandQueue *httpQueue, QObject *parent = nullptr);
    ~WifiIdentification() override;

    void setTuning(const LinkTuning &tuning) { m_tuning = tuning; }

    void requestVersion();
    // A new question: earlier answers no longer count.
    void restart();
    // The question a transfer held back, once the line is free.
    void runDeferred();
    // Forgets the question of the session that ended.
    void resetSession();

private:
    void onReply(const QByteArray &body, quint64 generation);

    const std::unique_ptr<Link> m_link;
    HttpCommandQueue *m_httpQueue;
    LinkTuning m_tuning;

    quint64 m_generation = 0;
    int m_bareAnswers = 0;
    bool m_deferred = false;
};

}  // namespace rv::plotter
