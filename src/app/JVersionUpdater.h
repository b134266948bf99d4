#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QNetworkAccessManager;
class QNetworkReply;

namespace rv::app {

// Asks the version server for the newest release and tells QML whether it is
// newer than the running version, with its release-notes and download links.
class JVersionUpdater : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the application (App)")
    Q_MOC_INCLUDE(<QNetworkReply>)
    Q_PROPERTY(
        QString releaseNotesUrl READ releaseNotesUrl WRITE setReleaseNotesUrl NOTIFY releaseNotesUrlChanged)
    Q_PROPERTY(QString downloadUrl READ downloadUrl WRITE setDownloadUrl NOTIFY downloadUrlChanged)
    Q_PROPERTY(QString newVersionSemver READ newVersionSemver WRITE setNewVersionSemver NOTIFY
            newVersionSemverChanged)
    Q_PROPERTY(QString currentVersionSemver READ currentVersionSemver CONSTANT)

public:
    // A given manager is taken over and kept for every check; without one,
    // each check creates its own.
    explicit JVersionUpdater(
        const QString &currentVersion, QNetworkAccessManager *manager = nullptr, QObject *parent = nullptr);
    ~JVersionUpdater() override;

    // https://<version server>/vantor.json; the host is a build setting.
    static QUrl defaultVersionDocumentUrl();
    // Full address of the version document, for tests against a local server.
    void setVersionDocumentUrl(const QUrl &url) { m_documentUrl = url; }

    Q_INVOKABLE void checkForNewVersionAsync();

    QString releaseNotesUrl() const { return m_releaseNotesUrl; }
    QString downloadUrl() const { return m_downloadUrl; }
    QString newVersionSemver() const { return m_newVersionSemver; }
    QString currentVersionSemver() const { return m_currentVersion; }
    void setReleaseNotesUrl(const QString &url);
    void setDownloadUrl(const QString &url);
    void setNewVersionSemver(const QString &version);

public slots:
    void onVersionRequestFinished(QNetworkReply *reply);

signals:
    void releaseNotesUrlChanged();
    void downloadUrlChanged();
    void newVersionSemverChanged();
    void newVersionFound();
    void newVersionNotFound();
    void newVersionError();

private:
    void handleReply(QNetworkReply *reply);
    void resetAnswers();
    void assignAnswer(QString &answer, const QString &value, void (JVersionUpdater::*changed)());
    void releaseCreatedManager(QNetworkAccessManager *manager);

    const QString m_currentVersion;
    const QString m_placeholder = QStringLiteral("?");
    QString m_releaseNotesUrl = m_placeholder;
    QString m_downloadUrl = m_placeholder;
    QString m_newVersionSemver = m_placeholder;
    QUrl m_documentUrl = defaultVersionDocumentUrl();
    QNetworkAccessManager *m_manager = nullptr;
    const bool m_managerGiven;
    // Requests under way per manager this updater created; a given-up manager
    // is disposed of only once its last request has ended.
    QHash<QNetworkAccessManager *, int> m_requestsInFlight;
};

}  // namespace rv::app
