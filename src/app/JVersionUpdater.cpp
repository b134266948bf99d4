/*
 * Requests a JSON document, compares its version numbers with the current version and ends each
 * handled reply with one signal: found, not found or error. The answers are stored before that
 * signal, so a slot can read them. A network manager passed in is kept for the life of the object;
 * otherwise one is created on demand, its running requests are counted in m_requestsInFlight, and
 * it is released when the last of them has finished.
 */
#include "app/JVersionUpdater.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <array>
#include <cmath>
#include <limits>

#include "app/AppIdentity.h"

namespace rv::app {

namespace {

using VersionTriple = std::array<int, 3>;

// A member that is missing, not a number or not integral reads as 0.
int jsonVersionNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // The range test comes before the cast because converting a double outside the range of int is
    // undefined. 3.0 gives 3, while 2.5 and 1e20 give 0.
    if (std::trunc(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return 0;
    return int(number);
}

}  // namespace

JVersionUpdater::JVersionUpdater(
    const QString &currentVersion, QNetworkAccessManager *manager, QObject *parent)
    : QObject(parent)
    , m_currentVersion(currentVersion)
    , m_manager(manager)
    , m_managerGiven(manager != nullptr)
{
    if (!m_manager)
        return;
    // Takes ownership: the given manager is destroyed together with this object.
    m_manager->setParent(this);
    connect(m_manager, &QNetworkAccessManager::finished, this, &JVersionUpdater::onVersionRequestFinished);
}

JVersionUpdater::~JVersionUpdater()
{
    // Created managers have no parent; a given one goes with this object as its child.
    const auto created = m_requestsInFlight.keys();
    for (QNetworkAccessManager *manager : created) {
        // The current manager can be in the map as well; it is skipped here because it is deleted
        // below, and would otherwise be deleted twice.
        if (manager != m_manager)
            delete manager;
    }
    if (!m_managerGiven)
        delete m_manager;
}

QUrl JVersionUpdater::defaultVersionDocumentUrl()
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral(RV_VERSION_SERVER_HOST));
    url.setPath(QStringLiteral("/vantor.json"));
    return url;
}

void JVersionUpdater::checkForNewVersionAsync()
{
    QNetworkRequest request(m_documentUrl);
    request.setRawHeader(
        "User-Agent", QStringLiteral("RivvelVantor/%1").arg(applicationVersionText()).toUtf8());
    if (!m_manager) {
        m_manager = new QNetworkAccessManager;
        connect(
            m_manager, &QNetworkAccessManager::finished, this, &JVersionUpdater::onVersionRequestFinished);
    }
    // Counted per manager, starting from 0 for a new key. A given manager is not counted, as it is
    // never released between checks.
    if (!m_managerGiven)
        ++m_requestsInFlight[m_manager];
    m_manager->get(request);
}

void JVersionUpdater::onVersionRequestFinished(QNetworkReply *reply)
{
    if (!reply)
        return;
    // Deletion waits for the event loop, so the reply can still be read below.
    reply->deleteLater();
    handleReply(reply);
    // Asks the reply for its manager, since m_manager may by now be null or a newer one. Released
    // after handleReply, so a check started from a slot has already raised the count and keeps the
    // manager alive.
    if (!m_managerGiven)
        releaseCreatedManager(reply->manager());
}

void JVersionUpdater::handleReply(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        qDebug() << "VersionUpdater: Network error";
        // Clears the answers of an earlier check before the error is announced.
        resetAnswers();
        qDebug().noquote() << "Failed request for version check: " + reply->errorString();
        emit newVersionError();
        return;
    }

    qDebug() << "VersionUpdater: successful http reply";
    const QByteArray body = reply->readAll();
    qDebug().noquote() << QString::fromUtf8(body) + QStringLiteral(" :jsonData as string");
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        resetAnswers();
        qDebug().noquote() << QStringLiteral("Failed to read JSON data for new version check: %1 \ndata: %2")
                                  .arg(parseError.errorString(), QString::fromUtf8(body));
        emit newVersionError();
        return;
    }

    // Valid JSON that is not an object, such as an array, gives an empty object here and so reads
    // as 0.0.0 with empty URLs.
    const QJsonObject object = document.object();
    const VersionTriple server {jsonVersionNumber(object.value(QStringLiteral("major_version"))),
        jsonVersionNumber(object.value(QStringLiteral("minor_version"))),
        jsonVersionNumber(object.value(QStringLiteral("patch_version")))};
    const VersionTriple current = splitAppVersion(m_currentVersion);

    setNewVersionSemver(QStringLiteral("%1.%2.%3").arg(server[0]).arg(server[1]).arg(server[2]));
    setReleaseNotesUrl(object.value(QStringLiteral("release_notes_url")).toString());
    setDownloadUrl(object.value(QStringLiteral("download_url")).toString());

    // Arrays compare element by element as numbers: 1.9.0 is below 1.10.0, and 2.0.0 is not below
    // 1.9.9. Equal versions count as no new version.
    if (current < server) {
        qDebug().noquote() << QStringLiteral("Found a new version! %1").arg(m_newVersionSemver);
        emit newVersionFound();
    } else {
        qDebug() << "No new version.";
        emit newVersionNotFound();
    }
}

void JVersionUpdater::releaseCreatedManager(QNetworkAccessManager *manager)
{
    // The next check creates a fresh manager; this one goes once its own
    // requests have all ended, so a second quick check still gets its reply.
    if (manager == m_manager)
        m_manager = nullptr;
    const auto it = m_requestsInFlight.find(manager);
    if (it == m_requestsInFlight.end())
        return;
    // With two quick checks on one manager the count is 2: the first reply lowers it to 1 and
    // returns here, the second reaches 0 and frees the manager.
    if (--it.value() > 0)
        return;
    m_requestsInFlight.erase(it);
    // Not deleted directly, because this runs inside the manager's own finished signal.
    manager->deleteLater();
}

void JVersionUpdater::resetAnswers()
{
    setNewVersionSemver(m_placeholder);
    setReleaseNotesUrl(m_placeholder);
    setDownloadUrl(m_placeholder);
}

void JVersionUpdater::setReleaseNotesUrl(const QString &url)
{
    assignAnswer(m_releaseNotesUrl, url, &JVersionUpdater::releaseNotesUrlChanged);
}

void JVersionUpdater::setDownloadUrl(const QString &url)
{
    assignAnswer(m_downloadUrl, url, &JVersionUpdater::downloadUrlChanged);
}

void JVersionUpdater::setNewVersionSemver(const QString &version)
{
    assignAnswer(m_newVersionSemver, version, &JVersionUpdater::newVersionSemverChanged);
}

// Shared by the three setters, which pass their field and its change signal. The value is stored
// before the signal goes out, and an equal value emits nothing.
void JVersionUpdater::assignAnswer(QString &answer, const QString &value, void (JVersionUpdater::*changed)())
{
    if (answer == value)
        return;
    answer = value;
    emit(this->*changed)();
}

}  // namespace rv::app
