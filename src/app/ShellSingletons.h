#pragma once

// The shell's objects that QML reads as singletons of the module
// "RivvelVantor", and the hand-over by which the process entry (a test, its
// own objects) names them before QML first asks. An engine that asks with
// none handed over, or after the object went, gets one of its own: a quit
// intent that sees no quit, a relaunch request that nobody reads.
#include <QtQml/qqml.h>

#include "app/RvQuitIntent.h"
#include "app/RvRelaunchRequest.h"

class QJSEngine;
class QQmlEngine;

namespace rv::app {

void handOverToQml(RvQuitIntent *intent);
void handOverToQml(RvRelaunchRequest *request);

namespace qmltypes {

// Qt 6.4 calls a singleton's factory only on a wrapper when the class itself
// can be default-constructed, hence these.
struct RvQuitIntentSingleton
{
    Q_GADGET
    QML_FOREIGN(rv::app::RvQuitIntent)
    QML_NAMED_ELEMENT(RvQuitIntent)
    QML_SINGLETON

public:
    static RvQuitIntent *create(QQmlEngine *engine, QJSEngine *);
};

struct RvRelaunchRequestSingleton
{
    Q_GADGET
    QML_FOREIGN(rv::app::RvRelaunchRequest)
    QML_NAMED_ELEMENT(RvRelaunchRequest)
    QML_SINGLETON

public:
    static RvRelaunchRequest *create(QQmlEngine *engine, QJSEngine *);
};

}  // namespace qmltypes

}  // namespace rv::app
