#pragma once

#include <QObject>

#include "settings/TemplateEditorBuild.h"

namespace rv::settings {

#ifndef RV_FEATURE_LEVEL
#error "RV_FEATURE_LEVEL comes from the build (CMake option RV_FEATURE_LEVEL)"
#endif

// The build flavour: which internal and debugging features this build offers.
// Fixed when the program is built; QML reads it as a singleton.
class FeatureLevel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Level current READ current CONSTANT)
    Q_PROPERTY(bool templateEditor READ templateEditor CONSTANT)

public:
    enum Level { Public = 0, Private = 1, Dev = 2 };
    Q_ENUM(Level)

    static constexpr Level kCurrent = static_cast<Level>(RV_FEATURE_LEVEL);
    static_assert(kCurrent >= Public && kCurrent <= Dev, "RV_FEATURE_LEVEL must be 0, 1 or 2");
    // The template editor is a build option (RV_TEMPLATE_EDITOR), off in the shipped build.
    static constexpr bool kTemplateEditor = kTemplateEditorEnabled;

    using QObject::QObject;

    Level current() const { return kCurrent; }
    bool templateEditor() const { return kTemplateEditor; }
};

}  // namespace rv::settings
