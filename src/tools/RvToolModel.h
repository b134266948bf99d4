#pragma once

#include <QAbstractListModel>
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QString>

namespace rv::tools {

class RvTool;

// The ordered tool list behind the interface's tool lists, indexed by
// uniqueID. It does not own its tools, with one exception: removing a row
// deletes the tool and its file. Rows are plain pointers, so a tool must
// outlive every model that lists it.
class RvToolModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // Qt::UserRole onwards; the section role has no QML name.
    enum Role : int {
        SectionRole = Qt::UserRole,
        NameRole,
        ToolWidthRole,
        PositionRole,
        IsCustomRole,
        TypeRole,
        UniqueIdRole,
        RefillDistRole,
        XOffsetRole,
        YOffsetRole,
        XClearanceRole,
        YClearanceRole,
        ManufacturerRole,
        WashDepthRole,
        PaintingModeRole,
        StartActionRole,
        ChangeActionRole,
        RefillActionRole,
    };

    explicit RvToolModel(QObject *parent = nullptr);
    ~RvToolModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE rv::tools::RvTool *getToolByID(const QString &toolID) const;
    Q_INVOKABLE int getToolIndexByID(const QString &toolID) const;
    Q_INVOKABLE QString getToolIDByIndex(int index) const;
    // References: a QML call gets nothing back, C++ callers get the rows.
    Q_INVOKABLE QList<rv::tools::RvTool *> &getTools() { return tools; }
    Q_INVOKABLE const QList<rv::tools::RvTool *> &getTools() const { return tools; }
    Q_INVOKABLE rv::tools::RvTool *getTool(int index) const;
    Q_INVOKABLE int numTools() const { return int(tools.size()); }
    // Removes the tool's first row like removeToolAt.
    Q_INVOKABLE bool deleteTool(rv::tools::RvTool *toolObject);
    // Appends a parentless copy of the tool under a fresh numbered name
    // ("Black Pen" → "Black Pen 1"); nothing is saved.
    Q_INVOKABLE bool duplicateToolWithinGrouping(rv::tools::RvTool *tool);

    // Appends a row and forwards the tool's changes; refuses null and an
    // indexed uniqueID.
    bool addTool(RvTool *tool);
    // For readers: appends without forwarding, then resets the model.
    bool appendLoadedTool(RvTool *tool, const QString &name);
    // Deletes the tool's file and the tool. The model's signals are blocked
    // meanwhile, so listeners hear nothing and refresh themselves.
    bool removeToolAt(int index);
    // Empties the rows without deleting any tool.
    void clear();
    // Resets every view and emits modelChanged, for callers that filled the
    // rows directly.
    void announceReset();
    QJsonArray toJsonArray() const;

    // While set, addTool and removeToolAt leave out modelChanged.
    bool suppressModelChanged = false;

signals:
    void modelChanged();
    void toolPropertyChanged(const QString &toolID, const QString &propertyName);
    void toolDuplicated(const QString &originalID, const QString &newID);

private:
    // The tool library's store fills these directly while it loads.
    friend class ToolStore;

    void connectForwarding(RvTool *tool);
    void handleToolPropertyChanged(RvTool *tool, const QString &propertyName, const QList<int> &roles);
    QString nameForDuplicateOf(const QString &sourceName) const;

    QList<RvTool *> tools;
    QMap<QString, RvTool *> toolsById;
    bool duplicateInProgress = false;
};

}  // namespace rv::tools
