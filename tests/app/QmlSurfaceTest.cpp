// The three objects the QML side is written against keep the surface it
// uses: every property, signal, slot and invokable, with its types, stays
// as the fixture lists it, however the classes behind them are arranged.
// On a deliberate change, RV_WRITE_SURFACE_FIXTURES=1 writes the new lists.
#include <QFile>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QStringList>

#include <gtest/gtest.h>

#include "document/svgConverter.h"
#include "plotter/JNetworkManager.h"
#include "tools/RvToolLibrary.h"

using rv::document::svgConverter;

namespace {

QString methodLine(const QMetaMethod &method)
{
    static const char *const kinds[] = {"method", "signal", "slot", "constructor"};
    QString line = QString::fromLatin1(kinds[method.methodType()]);
    if (method.access() != QMetaMethod::Public)
        line += method.access() == QMetaMethod::Protected ? QStringLiteral(" protected")
                                                          : QStringLiteral(" private");
    return line + QLatin1Char(' ') + QString::fromLatin1(method.typeName()) + QLatin1Char(' ')
        + QString::fromLatin1(method.methodSignature());
}

QString propertyLine(const QMetaProperty &property)
{
    QString line = QStringLiteral("property %1 %2")
                       .arg(QString::fromLatin1(property.typeName()), QString::fromLatin1(property.name()));
    if (!property.isWritable())
        line += QStringLiteral(" read-only");
    if (property.hasNotifySignal())
        line += QStringLiteral(" notify ") + QString::fromLatin1(property.notifySignal().name());
    if (property.isConstant())
        line += QStringLiteral(" constant");
    return line;
}

// Everything the class and its bases up to QObject give QML, sorted: where
// a member is declared doesn't matter to QML. Methods with default arguments
// appear once per form.
QStringList surfaceOf(const QMetaObject &meta)
{
    QStringList lines;
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta.propertyCount(); ++i)
        lines << propertyLine(meta.property(i));
    for (int i = QObject::staticMetaObject.methodCount(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        // Private slots are the class's own wiring, not QML's to call.
        if (method.access() != QMetaMethod::Private)
            lines << methodLine(method);
    }
    for (int i = QObject::staticMetaObject.enumeratorCount(); i < meta.enumeratorCount(); ++i) {
        const QMetaEnum enumeration = meta.enumerator(i);
        QStringList keys;
        for (int k = 0; k < enumeration.keyCount(); ++k)
            keys << QStringLiteral("%1=%2")
                        .arg(QString::fromLatin1(enumeration.key(k)))
                        .arg(enumeration.value(k));
        lines << QStringLiteral("enum %1 %2")
                     .arg(QString::fromLatin1(enumeration.name()), keys.join(QLatin1Char(' ')));
    }
    lines.sort();
    return lines;
}

QString fixturePath(const QString &name)
{
    return QStringLiteral(RV_TEST_DATA_DIR "/qml-surface/") + name;
}

QStringList fixture(const QString &name)
{
    QFile file(fixturePath(name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.sort();
    return lines;
}

TEST(QmlSurface, TheObjectsQmlIsWrittenAgainstKeepTheirSurface)
{
    const struct
    {
        const char *fixtureName;
        const QMetaObject &meta;
    } objects[] = {
        {"svgConverter.txt", svgConverter::staticMetaObject},
        {"JNetworkManager.txt", rv::plotter::JNetworkManager::staticMetaObject},
        {"RvToolLibrary.txt", rv::tools::RvToolLibrary::staticMetaObject},
    };
    for (const auto &object : objects) {
        SCOPED_TRACE(object.fixtureName);
        if (qEnvironmentVariableIsSet("RV_WRITE_SURFACE_FIXTURES")) {
            QFile file(fixturePath(QString::fromLatin1(object.fixtureName)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
            file.write(surfaceOf(object.meta).join(QLatin1Char('\n')).toUtf8() + '\n');
            continue;
        }
        const QStringList expected = fixture(QString::fromLatin1(object.fixtureName));
        ASSERT_FALSE(expected.isEmpty()) << "no fixture";
        const QStringList actual = surfaceOf(object.meta);
        EXPECT_EQ(actual, expected) << "the surface now reads:\n"
                                    << actual.join(QLatin1Char('\n')).toStdString();
    }
}

}  // namespace
