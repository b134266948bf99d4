// Fixture for the check of calls by name: five calls by name, one of each
// kind, among calls the compiler can check, which the check lets pass.
#include "queue/Local.h"

void Queue::wire(QObject *link, QObject *registry)
{
    connect(link, SIGNAL(plotStarted(QString)), this, &Queue::onPlotStarted);
    QMetaObject::invokeMethod(
        registry, "replay", Qt::QueuedConnection);
    const bool busy = registry->property("hasSystemBusyModal").toBool();
    const int slot = metaObject()->indexOfSlot("onPlotStarted(QString)");
    link->setProperty("holder", QVariant::fromValue(this));

    // Typed, or the queue's own property: these pass.
    connect(link, &Link::plotEnded, this, &Queue::onPlotEnded);
    QMetaObject::invokeMethod(this, &Queue::pump, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        link, [this] { pump(); }, Qt::QueuedConnection);
    const bool own = property("autoProcess").toBool();
#define EACH_SIGNAL(SIGNAL) SIGNAL(nameChanged) SIGNAL(colorChanged)
    // connect(link, SIGNAL(plotEnded()), this, SLOT(onPlotEnded()));
}
