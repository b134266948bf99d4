#pragma once

#include <QJsonValue>
#include <QList>
#include <QMetaProperty>
#include <QString>
#include <QVariant>

class QObject;

namespace rv::tools {

// One setting that a settings profile can govern: the settings property it
// names (also its key in every settings object), and how a change summary
// shows it.
struct ProfileSettingDescriptor
{
    QString key;
    QString label;
    QString groupName;
    int groupOrder = 0;
};

namespace ProfileSettingValues {

// The value rules follow the property's type, checked in this order; every
// other type is handled as text.
enum class Kind { Bool, Float, Double, Int, Text };
Kind kindOf(const QMetaProperty &property);

// The property of the settings object named by a key; invalid when the object
// has none, in which case every user of the table skips the key.
QMetaProperty propertyFor(const QObject *settings, const QString &key);

// A property value as stored in a settings object (floats widened to double).
QJsonValue toJson(const QMetaProperty &property, const QVariant &value);
// A settings-object value converted to the property's type. The change
// summary and applying both use it, so what a summary shows is what an apply
// writes (a number given as text, "4000", counts as 4000 in both).
QVariant fromJson(const QMetaProperty &property, const QJsonValue &value);

}  // namespace ProfileSettingValues

}  // namespace rv::tools
