#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rv::tools {

class BuiltInToolsetEdits;
class RvTool;
class RvToolAssignmentManager;
class ToolSelection;
class ToolStore;

// The current machine's default palettes and built-in toolsets, read from
// the resources named by the machine's description, and the edits made to
// the built-in toolsets during this run, laid over them after every reload.
// A reload clears every tool assignment. GUI thread only.
class BuiltInToolsets
{
public:
    struct Ties
    {
        std::function<void()> aboutToChange;
        std::function<void()> changed;
        std::function<void(int loaded, int expected)> reloaded;
    };

    BuiltInToolsets(
        ToolStore &store, RvToolAssignmentManager &assignments, ToolSelection &selection, Ties ties);
    ~BuiltInToolsets();

    // Default palettes and toolsets of the machine.
    bool loadMachineDefaults(int machineType);
    // The toolsets again, for the current machine.
    bool reload();

    void recordEdit(
        const QString &groupingID, RvTool *settings, const QString &name, const QVariantMap &various);
    void reapplyEdits();

private:
    struct Load
    {
        bool loaded = false;
        bool selectionAnnounced = false;
    };

    bool loadForMachine(int machineType);
    Load fill(int machineType);
    int loadFiles(const QString &basePath, const std::vector<std::string> &fileNames);
    void removeUserCopies();
    void forgetMissingTools();
    bool selectFirst();

    ToolStore &m_store;
    RvToolAssignmentManager &m_assignments;
    ToolSelection &m_selection;
    Ties m_ties;
    std::unique_ptr<BuiltInToolsetEdits> m_edits;
};

}  // namespace rv::tools
