#pragma once

#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <map>
#include <memory>

namespace rv::tools {

class RvTool;
class RvToolGroupingModel;

// Edits of built-in toolsets. They live in memory for the rest of the run
// and are laid over the toolsets after every reload, on any machine. The
// toolset editor's various-fields map keeps each member's own value of what
// it left as Various there too.
class BuiltInToolsetEdits
{
public:
    BuiltInToolsetEdits();
    ~BuiltInToolsetEdits();

    // Keeps a copy of the settings; a later edit of the toolset replaces it.
    void record(
        const QUuid &toolset, const RvTool &settings, const QString &name, const QVariantMap &various);
    // Lays every kept edit over the toolset of the model that has its UUID.
    void reapply(RvToolGroupingModel &builtInToolsets) const;

private:
    struct Edit
    {
        std::unique_ptr<RvTool> settings;
        QString name;
        QVariantMap various;
    };

    std::map<QUuid, Edit> m_edits;
};

}  // namespace rv::tools
