#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace rv::app {

// The one way documents and "rivvel://" requests reach the running
// application from outside its windows: open events (installed as the
// application's event filter), command-line and forwarded URLs. Collects the
// documents of one multi-file drop into one request, turns merge requests
// into temporary files for the job queue, and keeps URLs and projects that
// arrive before QML is ready until markQmlReadyAndDrain().
class FileOpenEventHandler : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    static constexpr int kDropWindowMs = 150;

    explicit FileOpenEventHandler(QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Custom-scheme URLs kept until QML is ready.
    qsizetype pendingUrlCount() const { return m_pendingUrls.size(); }

public Q_SLOTS:
    void handleExternalUrl(const QString &urlString);
    void markQmlReadyAndDrain();
    // A request that could not be taken at all, said where requests are.
    void reportUrlError(const QString &message);

private Q_SLOTS:
    void flushAggregatedDrops();

Q_SIGNALS:
    // Just before a request goes out: the window makes what takes it.
    void deliveryDue();
    void fileOpenRequested(QString filePath);
    void folderOpenRequested(QStringList svgPaths);
    // The bundle's "file://" URL text, not a plain path.
    void projectOpenRequested(QString filePath);
    void mixedFileTypesDropped();
    void urlSchemeReceived(QString action, QString data);
    void mergeCsvReady(QString csvFilePath, bool autoProcess, QString requestedFont, QString jobName);
    void mergePackageReady(QString csvFilePath, QString templateFilePath, double paperW, double paperH,
        double marginTop, double marginRight, double marginBottom, double marginLeft, bool autoProcess,
        QString requestedFont, QString jobName);
    void urlError(QString message);

private:
    void processUrl(const QUrl &url);
    void processMergeUrl(const QUrl &url);
    void addDroppedPath(const QString &path);
    bool handleOpenedPath(const QString &path);

    bool m_qmlReady = false;
    QList<QUrl> m_pendingUrls;
    QStringList m_pendingProjectUrls;
    QStringList m_aggregatedPaths;
    QTimer m_dropTimer;
};

}  // namespace rv::app
