#pragma once

#include <QObject>
#include <QSet>
#include <QTimer>

#include "plotter/SdCardLink.h"
#include "plotter/SdFilesModel.h"
#include "plotter/SdOperationOwner.h"
#include "plottersim/SimCard.h"

// The card side of a plotter link for the card operations: a simulated card,
// listed through the real SDCACHE parser into a real model, deletes answered
// later from the event loop, and listing refreshes that end later, at once
// (before their identifier is returned) or never.
class SdTestLink : public QObject, public rv::plotter::SdCardLink
{
    Q_OBJECT

public:
    enum class Refresh { Later, AtOnce, Never };

    rv::plotter::SdOperationOwner &sdOperationOwner() override { return owner; }

    void deleteSdPath(const QString &path, bool isDir, DeleteDone done) override
    {
        deleteCalls.append(path + (isDir ? "/" : ""));
        QTimer::singleShot(0, this, [this, path, done] {
            if (!keptOnCard.contains(path))
                card.remove(path);
            const bool ok = !failingDeletes.contains(path);
            done(ok, ok ? QString() : QStringLiteral("error:2"));
        });
    }

    quint64 requestFileListRefresh() override
    {
        const quint64 id = ++lastRefreshId;
        if (refresh == Refresh::AtOnce)
            endRefresh(id);
        else if (refresh == Refresh::Later)
            QTimer::singleShot(0, this, [this, id] { endRefresh(id); });
        return id;
    }

    QMetaObject::Connection connectFilelistCompletedFor(QObject *context, RefreshHandler handler) override
    {
        return connect(this, &SdTestLink::filelistCompletedFor, context,
            [handler](qulonglong id, bool ok) { handler(id, ok); });
    }

    rv::plotter::sdFilesModel *filemodel() const override { return &model; }
    QString refreshBlockedReason() const override { return blockedReason; }
    void requestMachineStatQuery() override { ++statQueries; }
    rv::plotter::MachineState machineState() const override { return state; }
    QString machineStateText() const override { return QStringLiteral("state-%1").arg(int(state)); }
    QString lastStatusSdField() const override { return QStringLiteral("SD:0.0,x.gcode"); }

    // Lists the card into the model as the link manager applies a reply:
    // trusted when complete and its declared count matches the lines.
    void endRefresh(quint64 id)
    {
        if (refreshOk) {
            const QByteArray body = card.sdCacheReply(frame);
            const int declared = rv::plotter::sdFilesModel::sdCacheDeclaredCount(body);
            const bool trusted = rv::plotter::sdFilesModel::sdCacheListingComplete(body)
                && (declared < 0 || declared == rv::plotter::sdFilesModel::countSdCacheEntryLines(body));
            model.setFiles(rv::plotter::sdFilesModel::parseSdCacheListing(body), trusted, depthLimited);
        }
        emit filelistCompletedFor(id, refreshOk);
    }

    rv::plottersim::SimCard card;
    rv::plottersim::SdCacheFrame frame;
    QSet<QString> failingDeletes;  // the delete reports failure
    QSet<QString> keptOnCard;  // the delete leaves the path on the card
    QStringList deleteCalls;
    Refresh refresh = Refresh::Later;
    bool refreshOk = true;
    bool depthLimited = false;
    quint64 lastRefreshId = 0;
    rv::plotter::MachineState state = rv::plotter::MachineState::Idle;
    QString blockedReason;
    int statQueries = 0;
    rv::plotter::SdOperationOwner owner;
    mutable rv::plotter::sdFilesModel model;

Q_SIGNALS:
    void filelistCompletedFor(qulonglong refreshId, bool ok);
};
