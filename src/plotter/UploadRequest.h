#pragma once

#include <QString>
#include <QUuid>
#include <QVariantMap>

namespace rv::plotter {

enum class RequestedTransport : int { Auto = 0, Usb = 1, Wifi = 2 };
enum class UploadOrigin : int { UserSingle = 0, UserBatch = 1, Automation = 2 };
enum class OverwritePolicy : int { AskUser = 0, ReplaceAndRecord = 1, ReplaceConfirmed = 2 };
enum class UploadKind : int { GCode = 0, WifiSetupText = 1 };

// The one entry record of every upload to the plotter's card.
struct UploadRequest
{
    QString sourcePath;  // local file
    QString destRelDir;  // folder on the card; empty for its root
    QString destBasename;  // card file name; empty takes the source's name
    RequestedTransport transport = RequestedTransport::Auto;
    UploadOrigin origin = UploadOrigin::Automation;
    QUuid jobId;
    bool autoPlot = false;
    OverwritePolicy overwrite = OverwritePolicy::ReplaceAndRecord;
    UploadKind kind = UploadKind::GCode;
    quint64 connectionGeneration = 0;  // 0: the current one at admission
};

// Builds a request from QML's map. Enumeration texts are trimmed and read in
// any case; a missing, empty or unknown text gives the default.
UploadRequest uploadRequestFromMap(const QVariantMap &map);

// A user's single upload asks before it replaces a card file; batches and
// automation replace and record.
OverwritePolicy overwritePolicyForOrigin(UploadOrigin origin);

// The last component of a path split at "/" or "\".
QString lastPathComponent(const QString &path);
// A "file" URL's local path; any other text as it is.
QString localUploadPath(const QString &source);

// Why a card folder and name can't be put into the controller's command
// lines: a line break would start another command and ".." would leave the
// card. Empty when they are usable.
QString unusableCardPathReason(const QString &destRelDir, const QString &destBasename);

QString requestedTransportText(RequestedTransport transport);
QString uploadOriginText(UploadOrigin origin);
QString overwritePolicyText(OverwritePolicy policy);

}  // namespace rv::plotter
