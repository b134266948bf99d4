#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace rv::tools {

// Gives colours readable names: the user's own names ("customColors.dat"),
// then the built-in data set, then the nearest named colour in CIELAB. Within
// one run no name goes to two colours: a taken name gets a numbered variant.
class ColorMap : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap hexMap READ hexMap NOTIFY hexMapChanged)

public:
    // Loads the data set and the user names before it returns.
    explicit ColorMap(QObject *parent = nullptr);

    QVariantMap hexMap() const;

    // The name of a colour, unique within the run.
    Q_INVOKABLE QString getColorName(const QString &key);
    // Names a colour for the user and saves the user names. The name holds
    // for this run even when the file can't be written: false then, and
    // operationFailed says why.
    Q_INVOKABLE bool addCustomName(const QString &key, const QString &value);
    // The name of the colour or of its nearest named colour, without the
    // uniqueness step and without touching any cache.
    Q_INVOKABLE QString getClosestColor(const QString &color) const;
    // Forgets the cached names (a document load calls it) but keeps the
    // claims, so a colour keeps its name for the rest of the run.
    void clearNameCaches();

    // "#rrggbb", "AARRGGBB" and the like -> six upper-case characters, or
    // empty text when the text doesn't reduce to six (or eight) characters.
    static QString normalizeHex(const QString &text);
    // "Red 007" -> "Red 008", "Pink" -> "Pink2", "" -> "2".
    static QString nextNameVariant(const QString &name);

signals:
    void hexMapChanged();
    // The operation's title and a message naming the file and the cause.
    void operationFailed(const QString &operation, const QString &errorMessage);

private:
    struct LabEntry
    {
        QString name;
        float L = 0;
        float a = 0;
        float b = 0;
    };

    static LabEntry hexToLab(const QString &key);
    void loadColorData();
    bool loadCustomColors();
    [[nodiscard]] bool saveCustomColors(QString *errorString) const;
    void rebuildLabTable();
    void addLabEntry(const QString &color, const QString &name);
    // The user's, the claimed or the data set's name of a key, in that order.
    std::optional<QString> knownName(const QString &key) const;
    QString uniqueName(const QString &name, const QString &key);
    QString customColorsPath() const;

    QString customColorsFileName;
    QMap<QString, QString> m_hexMap;
    QMap<QString, QString> customNames;
    QMap<QString, QString> uniqueNameByKey;
    QMap<QString, QString> keyByName;
    QHash<QString, QString> baseNameCache;
    QHash<QString, QString> nameCache;
    // Ordered by key so that equally near colours are named alike in every run.
    QMap<QString, LabEntry> labTable;
};

}  // namespace rv::tools
