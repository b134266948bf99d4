/*
 * Swaps one QML file for another while the engine resolves URLs: the interceptor answers with the
 * replacement row for that file and returns other URLs unchanged.
 */
#include "app/FileDialogRows.h"

#include <QObject>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlEngine>
#include <QUrl>

namespace rv::app {

namespace {

// Owned by the engine, so it lives exactly as long as the engine uses it.
class FileDialogRowInterceptor : public QObject, public QQmlAbstractUrlInterceptor
{
public:
    FileDialogRowInterceptor(QUrl row, QObject *engine)
        : QObject(engine)
        , m_row(std::move(row))
    { }

    QUrl intercept(const QUrl &url, DataType type) override
    {
        static const QString qtRow
            = QStringLiteral("/QtQuick/Dialogs/quickimpl/qml/FileDialogDelegateLabel.qml");
        // Comparing only the end of the path makes the match independent of the import root in
        // front of it.
        if (type == QmlFile && url.path().endsWith(qtRow))
            return m_row;
        return url;
    }

private:
    QUrl m_row;
};

}  // namespace

void installFileDialogRows(QQmlEngine &engine, const QUrl &mainQml)
{
    // Resolving replaces the last path segment, so "qrc:/a/main.qml" gives
    // "qrc:/a/controls/JFileDialogRow.qml".
    auto *interceptor = new FileDialogRowInterceptor(
        mainQml.resolved(QUrl(QStringLiteral("controls/JFileDialogRow.qml"))), &engine);
    engine.addUrlInterceptor(interceptor);
}

}  // namespace rv::app
