#pragma once

#include <QList>
#include <QObject>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <functional>

#include "tools/RvSerializable.h"
#include "tools/RvToolModel.h"
#include "tools/RvVersionNumber.h"

namespace rv::tools {

class RvTool;

// A named set of tools that belong together (a toolset). It is the Qt
// parent of its members and deletes them with itself, never its file. One
// edit can be applied to every member at once, and the *For methods judge
// every member on an edit before it is applied.
class RvToolGrouping : public QObject, public RvSerializable
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(RvToolModel *toolModel READ toolModel NOTIFY toolModelChanged)
    Q_PROPERTY(int toolCount READ toolCount NOTIFY toolCountChanged)
    Q_PROPERTY(bool isCustom READ isCustom WRITE setIsCustom NOTIFY isCustomChanged)
    Q_PROPERTY(bool hasBrushTools READ hasBrushTools NOTIFY hasBrushToolsChanged)

public:
    explicit RvToolGrouping(QObject *parent = nullptr);
    ~RvToolGrouping() override;

    Q_INVOKABLE void setName(const QString &name);
    Q_INVOKABLE QString name() const { return m_name; }
    // Emits even when the text is the same.
    Q_INVOKABLE void setDescription(const QString &description);
    Q_INVOKABLE QString description() const { return m_description; }
    Q_INVOKABLE int toolCount() const { return m_toolModel.numTools(); }
    // Adds a copy under a new identity, renamed when a name is given.
    Q_INVOKABLE bool addTool(rv::tools::RvTool *tool, const QString &name = QString());
    // Adds the tool itself. The tool is parented to the toolset first, so a
    // refused tool stays its child without being a member.
    Q_INVOKABLE bool addToolInstance(rv::tools::RvTool *tool, const QString &name = QString());
    // Removing deletes the tool and its file.
    Q_INVOKABLE bool removeTool(int index);
    Q_INVOKABLE bool removeTool(rv::tools::RvTool *tool);
    Q_INVOKABLE bool removeToolByID(const QString &toolID);
    Q_INVOKABLE rv::tools::RvTool *getToolByID(const QString &id) const;
    Q_INVOKABLE int getToolIndexByID(const QString &toolID) const;
    Q_INVOKABLE QString getToolIDByIndex(int index) const;
    Q_INVOKABLE bool containsToolID(const QString &toolID) const;
    // Saves the edit into every member; palette locations stay each tool's
    // own.
    Q_INVOKABLE bool applyToolSettingsToGrouping(rv::tools::RvTool *tool);
    // What the members would warn about with the edit applied: one entry
    // "member: warning" per member that warns.
    Q_INVOKABLE QString longZMoveWarningTextFor(rv::tools::RvTool *edited) const;
    Q_INVOKABLE int longZMoveWarningCountFor(rv::tools::RvTool *edited) const;
    // "readout" (common to all members, else indeterminate), "noEffect",
    // "pastContactClamped", "paperZoneInactive" (true when any member says so).
    Q_INVOKABLE QVariantMap softTouchdownStateFor(rv::tools::RvTool *edited) const;
    Q_INVOKABLE QString zCeilingWarningTextFor(rv::tools::RvTool *edited) const;
    Q_INVOKABLE int zCeilingWarningCountFor(rv::tools::RvTool *edited) const;
    // Adds a custom copy of the tool and saves the toolset; the source
    // toolset only has to be given. False when nothing was added or the
    // toolset couldn't be written (the copy stays a member).
    Q_INVOKABLE bool copyToolFromGrouping(RvToolGrouping *sourceGrouping, rv::tools::RvTool *tool);
    Q_INVOKABLE QUuid uuid() const { return m_uuid; }
    // An empty machine list means every machine.
    Q_INVOKABLE bool isCompatibleWithMachine(int machineId) const;
    // Writes "{uuid}.json" in the toolset folder through a temporary file;
    // false when it can't be written, leaving an old file and the toolset as
    // they were, with errorString (when given) naming the file and the
    // cause. Saving is what makes a toolset custom.
    [[nodiscard]] Q_INVOKABLE bool saveToFile(QString *errorString = nullptr);

    RvToolModel *toolModel() { return &m_toolModel; }
    const RvToolModel *toolModel() const { return &m_toolModel; }
    bool isCustom() const { return m_isCustom; }
    void setIsCustom(bool isCustom);
    bool hasBrushTools() const;
    const QList<int> &compatibleMachines() const { return m_compatibleMachines; }
    const RvVersionNumber &toolsetVersion() const { return m_toolsetVersion; }

    // Adds each non-null tool as an instance, then announces the new rows
    // once more as a reset.
    void addToolInstances(const QList<RvTool *> &tools);
    // Released after construction; the tool library engages it while it
    // fills a duplicate.
    QSignalBlocker &signalBlocker() { return m_signalBlocker; }

    // The toolset folder, "/", the braced UUID and ".json": the name comes
    // from the identity alone, so no stored text can point elsewhere.
    QString fileName() const;
    // A missing file counts as deleted.
    bool deleteFromDisk() const;

    QJsonObject toJson() const override;
    // Replaces the content, deleting the current members first. Never
    // fails: mistyped keys read as defaults, unreadable tools are dropped.
    bool fromJson(const QJsonObject &json) override;

signals:
    void nameChanged();
    void isCustomChanged();
    void descriptionChanged();
    void toolModelChanged();
    void toolCountChanged();
    // Declared for QML, never emitted.
    void schemaVersionChanged();
    void groupingModified();
    void hasBrushToolsChanged();
    // Declared for QML, never emitted.
    void autoToolchangeChanged();

private:
    bool addMember(RvTool *tool, const QString &name);
    void watchMember(RvTool *tool);
    // A parentless copy of the member with its machine context and the edit
    // applied, handed to the visitor before it is deleted.
    void forEachPreview(const RvTool *edited,
        const std::function<void(const RvTool &member, const RvTool &preview)> &visit) const;
    QStringList warningEntries(const RvTool *edited, QString (RvTool::*warningText)() const) const;
    void readTools(const QJsonObject &json);

    QString m_name;
    QString m_description;
    QUuid m_uuid;
    RvToolModel m_toolModel;
    bool m_isCustom = false;
    QList<int> m_compatibleMachines;
    RvVersionNumber m_toolsetVersion;
    QSignalBlocker m_signalBlocker;
};

}  // namespace rv::tools
