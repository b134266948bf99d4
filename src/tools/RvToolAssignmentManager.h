#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>

#include <functional>

#include <array>
#include <cstdint>
#include <optional>

#include "gcodecore/svg/SvgImage.h"
#include "tools/RvColor.h"
#include "tools/RvTool.h"

namespace rv::tools {

// Which tool draws each colour, layer or group key of the open document.
// Every grouping strategy keeps its own tables (tool per key, skipped keys,
// key order, palette index per key); the key operations work on the tables
// of the current strategy only. The manager knows keys and tool UUIDs, never
// documents or a tool source.
class RvToolAssignmentManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(GROUPING strategy READ getGroupingStrategy WRITE setGroupingStrategy)
    Q_PROPERTY(bool modelsAreReady READ getModelsAreReady NOTIFY modelsAreReadyChanged)
    Q_PROPERTY(bool hasAssignments READ hasAssignments NOTIFY assignmentsChanged)

public:
    // Any integer can be stored; outside 0-2 every per-strategy operation
    // does nothing.
    enum GROUPING : qint32 { Colors = 0, Layers = 1, Groups = 2 };
    Q_ENUM(GROUPING)

    // What the manager needs of a tool: its identity and its colour (null
    // when it has none).
    struct AssignableTool
    {
        QUuid uuid;
        const RvColor *color = nullptr;
    };

    explicit RvToolAssignmentManager(QObject *parent = nullptr);

    // True when any of the three tables has an entry, whatever the strategy.
    bool hasAssignments() const;

    // A null tool removes the key's entry; a tool un-skips the key.
    Q_INVOKABLE void createToolAssignment(const QString &grouping, RvTool *tool);
    void createToolAssignment(const QString &grouping, const QUuid &toolId);
    Q_INVOKABLE void removeToolAssignment(const QString &grouping);
    Q_INVOKABLE void clearToolAssignments();
    Q_INVOKABLE void skipKey(const QString &key);
    Q_INVOKABLE void unskipKey(const QString &key);
    Q_INVOKABLE bool isSkipped(const QString &key) const;
    Q_INVOKABLE void setGroupingStrategy(GROUPING strategy);
    Q_INVOKABLE GROUPING getGroupingStrategy() const;
    // Fills keys of the current strategy; returns how many got a tool.
    Q_INVOKABLE int autoAssignTools(const QStringList &groupingKeys, const QVariantList &tools, bool force);
    int autoAssignTools(const QStringList &groupingKeys, const QList<AssignableTool> &tools, bool force);
    // Whether the user's choices still resolve against these tools; skipped
    // keys alone count as choices that resolve.
    Q_INVOKABLE bool hasResolvableAssignments(const QVariantList &tools);
    bool hasResolvableAssignments(const QList<AssignableTool> &tools) const;
    Q_INVOKABLE void clearAllToolAssignments();
    Q_INVOKABLE void setModelsAreReady(bool ready);
    Q_INVOKABLE bool getModelsAreReady() const;
    Q_INVOKABLE void createPaletteAssignment(const QString &grouping, size_t paletteIndex);
    Q_INVOKABLE void removePaletteAssignment(const QString &grouping);
    Q_INVOKABLE void clearPaletteAssignments();
    Q_INVOKABLE void clearAllPaletteAssignments();
    // "{…}" of the key's entry, or "--"; skips are not consulted.
    Q_INVOKABLE QString findToolAssignmentByGrouping(const QString &key);
    Q_INVOKABLE void printToolAssignments() const;
    Q_INVOKABLE void printPaletteAssignments() const;
    // Null for a skipped or unassigned key.
    Q_INVOKABLE QUuid getToolAssignment(const QString &key);
    Q_INVOKABLE void updateGroupingOrder(int strategyInt, int fromIndex, int toIndex);
    Q_INVOKABLE QStringList getGroupingOrder(int strategyInt) const;
    Q_INVOKABLE void notifyAssignmentsRestored();

    bool isSkippedForStrategy(int strategy, const QString &key) const;
    // Sorted by case-sensitive comparison.
    QStringList skippedKeys(int strategy) const;
    void setGroupingOrder(int strategy, const QStringList &keys);
    // The current keys in the user's earlier order, new keys last.
    static QStringList mergeGroupingOrder(const QStringList &earlierOrder, const QStringList &currentKeys);
    // Moves each old key's tool, skip and order place to its new key, all
    // pairs at once (so swaps and chains work).
    void renameKeys(int strategy, const QHash<QString, QString> &oldToNew);
    void forgetKeys(int strategy, const QStringList &keys);
    void removeAssignmentsForTool(const QUuid &toolId);
    // Drops every assignment to a tool that exists no more; the others, the
    // skipped keys and the orders stay.
    void removeAssignmentsToMissingTools(const std::function<bool(const QUuid &toolId)> &exists);
    // The key a parsed shape is grouped under: its layer id under layers, its
    // group number under groups, else its stroke colour as six upper-case
    // hexadecimal digits (alpha dropped).
    static QString groupingKeyOf(const rvsvgcore::NSVGshape *shape, int strategy);
    // The text a key's number is stored under: decimal under layers and
    // groups, else the low 24 bits as six upper-case hexadecimal digits.
    static QString keyText(int strategy, std::int32_t key);
    // The tool of a parsed shape: its stroke colour (alpha dropped) under
    // colours, its group number under groups; null under layers, whose keys
    // the generator forms itself, and for a null shape.
    QUuid toolIdForShape(rvsvgcore::NSVGshape *shape);
    QUuid toolIdForConstShape(const rvsvgcore::NSVGshape *shape);
    // The tool of a key's number under a grouping: a layer's by its key text,
    // a colour's or group's as its shapes find it.
    QUuid toolIdForKey(int grouping, std::int32_t key);

    // The project block under "toolAssignments".
    QJsonObject toJson() const;
    void fromJson(const QJsonObject &json);
    static QJsonObject remapToolIdsInJson(const QJsonObject &json, const QHash<QUuid, QUuid> &oldToNew);

    // A QML tool list element as a tool: a pointer to an RvTool; anything
    // else (and null) gives nothing.
    static std::optional<AssignableTool> toolFromVariant(const QVariant &element);

signals:
    void modelsAreReadyChanged();
    void assignmentsChanged();
    void toolAssignmentsRestored();

private:
    struct StrategyTables
    {
        QMap<QString, QUuid> assignments;
        QStringList order;
        QSet<QString> skipped;
        QMap<QString, quint64> palette;
    };

    // Emits assignmentsChanged at scope end when hasAssignments flipped.
    class ChangeNotice
    {
    public:
        explicit ChangeNotice(RvToolAssignmentManager &manager);
        ~ChangeNotice();
        ChangeNotice(const ChangeNotice &) = delete;
        ChangeNotice &operator=(const ChangeNotice &) = delete;

    private:
        RvToolAssignmentManager &m_manager;
        bool m_before;
    };

    StrategyTables *tablesFor(int strategy);
    const StrategyTables *tablesFor(int strategy) const;
    StrategyTables *current() { return tablesFor(m_strategy); }
    const StrategyTables *current() const { return tablesFor(m_strategy); }
    // Runs a change of the current tables (none outside 0-2) under the
    // assignmentsChanged rule.
    template <typename Change> void changeCurrent(Change change)
    {
        if (StrategyTables *tables = current()) {
            ChangeNotice notice(*this);
            change(*tables);
        }
    }
    static QList<AssignableTool> toolsFromVariants(const QVariantList &tools);
    // Whether a colour is the paper's, which is white.
    static bool matchesPaper(const RvColor::Lab &color);
    // The index of the tool colour nearest to the key's colour (CIEDE2000,
    // the earlier tool winning ties); -1 when no tool has a colour.
    static qsizetype nearestByColour(
        const QString &key, const QList<std::optional<RvColor::Lab>> &toolColors);

    std::array<StrategyTables, 3> m_tables;
    GROUPING m_strategy = Colors;
    bool m_modelsAreReady = true;
};

}  // namespace rv::tools
