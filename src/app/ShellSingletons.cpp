/*
 * Keeps one slot per singleton type, filled by handOverToQml() and read when an engine calls
 * create().
 */
#include "app/ShellSingletons.h"

#include <QPointer>
#include <QQmlEngine>

namespace rv::app {

namespace {

// A QPointer turns null when its object is destroyed, so create() falls back to a new object
// instead of returning a dangling one. The slot is shared by all engines.
QPointer<RvQuitIntent> &quitIntent()
{
    static QPointer<RvQuitIntent> intent;
    return intent;
}

QPointer<RvRelaunchRequest> &relaunchRequest()
{
    static QPointer<RvRelaunchRequest> request;
    return request;
}

// The handed-over object stays its owner's: the engine must not collect it.
template <typename T> T *handedOver(T *object)
{
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

}  // namespace

void handOverToQml(RvQuitIntent *intent)
{
    quitIntent() = intent;
}

void handOverToQml(RvRelaunchRequest *request)
{
    relaunchRequest() = request;
}

namespace qmltypes {

RvQuitIntent *RvQuitIntentSingleton::create(QQmlEngine *engine, QJSEngine *)
{
    if (RvQuitIntent *intent = quitIntent())
        return handedOver(intent);
    // The engine is the parent, so this fallback is deleted with it.
    return new RvQuitIntent(engine);
}

RvRelaunchRequest *RvRelaunchRequestSingleton::create(QQmlEngine *engine, QJSEngine *)
{
    if (RvRelaunchRequest *request = relaunchRequest())
        return handedOver(request);
    return new RvRelaunchRequest(QString(), engine);
}

}  // namespace qmltypes

}  // namespace rv::app
