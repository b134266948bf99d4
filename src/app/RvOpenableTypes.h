#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace rv::app {

// The openable-type answers for QML. The single-path tests look only at
// the suffix, never at the disk.
class RvOpenableTypes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // QML's singleton lives as long as the engine that first asked for it.
    explicit RvOpenableTypes(QObject *parent = nullptr);

    Q_INVOKABLE bool canOpen(const QString &path) const;
    Q_INVOKABLE bool isImage(const QString &path) const;
    Q_INVOKABLE bool isCsv(const QString &path) const;
    Q_INVOKABLE bool isProject(const QString &path) const;
    Q_INVOKABLE bool isTextDocument(const QString &path) const;
    // Keys: "accepted", "paths", "refusalReason", "sameOpenBucket",
    // "isCrossCategory", "isProject", "isCsv", "isImage", "isTextDocument".
    Q_INVOKABLE QVariantMap route(const QStringList &paths) const;
    // Name filters of File > Open: first every kind it opens (drawings, text
    // documents, pictures), then each kind on its own.
    Q_INVOKABLE QStringList openDialogNameFilters() const;
};

}  // namespace rv::app
