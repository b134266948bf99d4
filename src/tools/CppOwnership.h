#pragma once

#include <functional>

class QObject;

namespace rv::tools {

// Objects this area hands to QML without a parent but keeps owning (a well's
// colour, a duplicated tool): QML's collector would delete them once scripts
// drop them. The area does not link QtQml, so the application installs the
// marking that keeps them from the collector, before it makes the first such
// object; until then marking does nothing (programs without QML).
void setCppOwnershipMarker(std::function<void(QObject *)> marker);
void markCppOwned(QObject *object);

}  // namespace rv::tools
