// Every signal that the document controller, the project file manager, the
// plotter link and the job queue raise for the window has a listener: a
// handler in the QML or a connection in the application's C++. A signal that
// nobody hears is a question, notice or result the user never sees.
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QMetaObject>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <map>

#include "document/svgConverter.h"
#include "plotter/JNetworkManager.h"
#include "project/ProjectFileManager.h"
#include "queue/RvVantorJobQueue.h"

using rv::document::svgConverter;

namespace {

// Signals that have no listener on purpose, each with its reason.
using Exceptions = std::map<QString, const char *>;

// One class under check. Its meta-object supplies the signals and, through className(), the name
// that a C++ connection has to spell.
struct Publisher
{
    const QMetaObject *meta;
    // Files named after the class are its own: a connection there to its own
    // signal is internal wiring, not a listener.
    QString ownFilePrefix;
    // Checked both ways: an entry has to name one of the class's own signals, and that signal must
    // have no listener. A stale entry therefore fails the test instead of hiding something.
    Exceptions exceptions;
};

// Joins the matching files under the folder, subfolders included, into one text for the searches
// below. Files are left out by the start of their name alone, so the prefix JNetworkManager drops
// both JNetworkManager.h and JNetworkManager.cpp; an empty prefix drops nothing. A file that can't
// be opened adds nothing.
QString readAll(const QString &folder, const QStringList &nameFilters, const QString &skipPrefix = {})
{
    QString text;
    QDirIterator it(folder, nameFilters, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!skipPrefix.isEmpty() && QFileInfo(path).fileName().startsWith(skipPrefix))
            continue;
        QFile file(path);
        // The newline keeps the last word of one file from running into the first of the next,
        // which would spoil the \b matches.
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll()) + QLatin1Char('\n');
    }
    return text;
}

// The signals of the class itself, without the change signals of its
// properties (bindings hear those) and without repeats of an overload.
QStringList ownSignals(const QMetaObject &meta)
{
    // notifySignalIndex() and method(i) count in the same absolute numbering, so the indices
    // compare directly. A property without a change signal gives -1, which matches no method.
    QSet<int> notifySignals;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        notifySignals.insert(meta.property(i).notifySignalIndex());
    QStringList names;
    // Starting at methodOffset() leaves out what base classes declare, such as QObject's
    // destroyed().
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() != QMetaMethod::Signal || notifySignals.contains(i))
            continue;
        const QString name = QString::fromLatin1(method.name());
        // Overloads, and the shorter forms moc adds for default arguments, are separate methods
        // with one name. The searches go by name, so one entry is enough.
        if (!names.contains(name))
            names.append(name);
    }
    return names;
}

// Looks for two ways QML can hear a signal: a handler, as onUploadError for uploadError, or a call
// such as link.uploadError.connect(...). Only the name is compared, not the object it belongs to.
bool heardInQml(const QString &qml, const QString &signal)
{
    const QString handler = QStringLiteral("on") + signal.at(0).toUpper() + signal.mid(1);
    return qml.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(handler)))
        || qml.contains(QRegularExpression(QStringLiteral("\\.%1\\.connect\\(").arg(signal)));
}

// Looks for the member pointer form, JNetworkManager::uploadError, or the string form,
// SIGNAL(uploadError(. The class name comes without its namespace, so a reference counts whether
// or not the source qualifies it further.
bool heardInCpp(const QString &cpp, const QString &className, const QString &signal)
{
    return cpp.contains(QRegularExpression(QStringLiteral("\\b%1::%2\\b").arg(className, signal)))
        || cpp.contains(QStringLiteral("SIGNAL(%1(").arg(signal));
}

// Reasons shared by several entries. They inform the reader of the table; the test looks only at
// the signal names.
constexpr const char *kNeverEmitted = "declared for QML; nothing emits it";
constexpr const char *kLinkReply
    = "the answer to a request the link manager makes itself; its caller waits on it there";
constexpr const char *kFirmwarePost
    = "firmware and configuration posts are not offered in the window; their outcome is logged";
constexpr const char *kWifiChannel = "the window follows the Wi-Fi link through wifiConnState";
constexpr const char *kProvisioning
    = "Wi-Fi provisioning counts these; the window hears wifiCredentialsApplied and its progress";

// A new class needs its static meta-object, the start of its own file names and an entry for each
// signal that deliberately goes unheard.
std::vector<Publisher> publishers()
{
    return {
        {&rv::plotter::JNetworkManager::staticMetaObject, QStringLiteral("JNetworkManager"),
            {
                {"machineIpChanged", kNeverEmitted},
                {"receivedResponse", kFirmwarePost},
                {"networkError", kFirmwarePost},
                {"uploadFWCompleted", kFirmwarePost},
                {"uploadCfgCompleted", kFirmwarePost},
                {"fwOrConfigUploadFailed", kFirmwarePost},
                {"uploadError", "the upload dialog shows lastUploadError, which changes with it"},
                {"mPosUpdated", "the position is not kept; nothing in the window shows it"},
                {"wifiFileListReply", kLinkReply},
                {"wifiFileContentReply", kLinkReply},
                {"wifiFileDeleteReply", kLinkReply},
                {"espSettingReply", kLinkReply},
                {"espWifiStatusReply", kLinkReply},
                {"machineStatusOnceReply", kLinkReply},
                {"espSettingResult", kProvisioning},
                {"settingUpdated", kProvisioning},
                {"initFileTransfer", "starts the XModem sender inside the link manager"},
                {"resumeRefused", "also raised as connection error 701, which the window shows"},
                {"busyGateDroppedCommand", "also raised as connection error 307, which the window shows"},
                {"connectingToWebsocket", kWifiChannel},
                {"websocketError", kWifiChannel},
                {"connectionSuccessful", kWifiChannel},
                {"websocketConnectionAlive", kWifiChannel},
                {"websocketTimeout", "drives the link manager's own reconnection"},
                {"freshStatusReportReceived",
                    "the link's confirmation watch reads it; the window shows machineStat"},
            }},
        {&svgConverter::staticMetaObject, QStringLiteral("svgConverter"),
            {
                {"svgParsed", kNeverEmitted},
                {"layersChanged", kNeverEmitted},
                {"colorsChanged", "the colour, layer and group models that follow it drive the views"},
                {"keyExtractionComplete",
                    "assignmentsReady and documentOpened, which the window hears, follow it"},
                {"effectiveSourceApplied", "the template editor reads the apply's result directly"},
                {"plotterCfgChanged", "the machine file's values are read from plotterCfg when used"},
                {"previewImageBase64Changed", "the setup sheet reads the encoded picture when it is built"},
            }},
        {&rv::project::ProjectFileManager::staticMetaObject, QStringLiteral("ProjectFileManager"),
            {
                {"projectLoadCancelled", "answers the window's own cancel, whose question is already closed"},
            }},
        {&rv::queue::RvVantorJobQueue::staticMetaObject, QStringLiteral("RvVantorJobQueue"),
            {
                {"jobAdded", "the queue panel's rows follow the jobs model and changed"},
                {"jobStateChanged", "the queue panel's rows follow the jobs model and changed"},
            }},
    };
}

}  // namespace

// Works on the source text alone; no window or link object is created.
TEST(WindowListeners, EverySignalForTheWindowHasAListener)
{
    const QString qml
        = readAll(QStringLiteral(RV_QML_DIR), {QStringLiteral("*.qml"), QStringLiteral("*.js")});
    // With no QML text, every signal heard only there would be reported; stopping here names the
    // folder instead.
    ASSERT_FALSE(qml.isEmpty()) << "no QML under " RV_QML_DIR;
    for (const Publisher &publisher : publishers()) {
        const QString cpp = readAll(QStringLiteral(RV_SRC_DIR),
            {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, publisher.ownFilePrefix);
        // className() includes the namespace: rv::plotter::JNetworkManager is cut to
        // JNetworkManager.
        const QString className
            = QString::fromLatin1(publisher.meta->className()).section(QStringLiteral("::"), -1);
        const QStringList names = ownSignals(*publisher.meta);
        for (const QString &signal : names) {
            SCOPED_TRACE(className.toStdString() + "::" + signal.toStdString());
            const bool heard = heardInQml(qml, signal) || heardInCpp(cpp, className, signal);
            const bool excepted = publisher.exceptions.count(signal) > 0;
            // An excepted signal must stay unheard: once somebody connects to it, its entry has to
            // go.
            if (excepted)
                EXPECT_FALSE(heard) << "has a listener now: take it off the list of exceptions";
            else
                EXPECT_TRUE(heard) << "nobody listens: the window never hears it";
        }
        // The loop above goes over the class's signals and never meets an entry whose signal was
        // renamed or removed, so the entries are checked from their side too. A property's change
        // signal fails here as well, since ownSignals leaves it out.
        for (const auto &[signal, reason] : publisher.exceptions)
            EXPECT_TRUE(names.contains(signal)) << className.toStdString() << "::" << signal.toStdString()
                                                << " is listed as an exception but is no signal of the class";
    }
}
