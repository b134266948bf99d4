#include "app/RvOpenableTypes.h"

#include "app/RvOpenRouter.h"
#include "document/OpenableType.h"

namespace rv::app {

RvOpenableTypes::RvOpenableTypes(QObject *parent)
    : QObject(parent)
{ }

bool RvOpenableTypes::canOpen(const QString &path) const
{
    return rv::document::openableTypeForPath(path) != rv::document::OpenableType::Unknown;
}

bool RvOpenableTypes::isImage(const QString &path) const
{
    return rv::document::openableTypeForPath(path) == rv::document::OpenableType::Image;
}

bool RvOpenableTypes::isCsv(const QString &path) const
{
    return rv::document::openableTypeForPath(path) == rv::document::OpenableType::Csv;
}

bool RvOpenableTypes::isProject(const QString &path) const
{
    return rv::document::openableTypeForPath(path) == rv::document::OpenableType::Project;
}

bool RvOpenableTypes::isTextDocument(const QString &path) const
{
    return rv::document::isTextDocumentType(rv::document::openableTypeForPath(path));
}

QVariantMap RvOpenableTypes::route(const QStringList &paths) const
{
    const RouteResult result = RvOpenRouter::route(paths);
    // These look at the distinct types: three images are "isImage", a text
    // file with an RTF file is not "isTextDocument".
    const bool single = result.types.size() == 1;
    const rv::document::OpenableType only
        = single ? result.types.first() : rv::document::OpenableType::Unknown;
    return {
        {QStringLiteral("accepted"), result.accepted},
        {QStringLiteral("paths"), result.paths},
        {QStringLiteral("refusalReason"), result.refusalReason},
        {QStringLiteral("sameOpenBucket"), RvOpenRouter::sameOpenBucket(result)},
        {QStringLiteral("isCrossCategory"), RvOpenRouter::isCrossCategory(result)},
        {QStringLiteral("isProject"), single && only == rv::document::OpenableType::Project},
        {QStringLiteral("isCsv"), single && only == rv::document::OpenableType::Csv},
        {QStringLiteral("isImage"), single && only == rv::document::OpenableType::Image},
        {QStringLiteral("isTextDocument"), single && rv::document::isTextDocumentType(only)},
    };
}

QStringList RvOpenableTypes::openDialogNameFilters() const
{
    const auto patterns = [](std::initializer_list<rv::document::OpenableType> types) {
        QStringList globs;
        for (const rv::document::OpenableType type : types) {
            for (const QString &suffix : rv::document::openableSuffixes(type))
                globs.append(QStringLiteral("*.") + suffix);
        }
        return QStringLiteral(" (") + globs.join(QLatin1Char(' ')) + QLatin1Char(')');
    };
    using T = rv::document::OpenableType;
    return {
        tr("Drawings, documents and pictures") + patterns({T::Svg, T::Text, T::Rtf, T::Html, T::Image}),
        tr("SVG drawings") + patterns({T::Svg}),
        tr("Text documents") + patterns({T::Text, T::Rtf, T::Html}),
        tr("Pictures") + patterns({T::Image}),
    };
}

}  // namespace rv::app
