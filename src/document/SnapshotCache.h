#pragma once

#include <QString>

// The folder of the page cache files, "snapshots" in the session folder,
// asked for anew in every operation.
class SnapshotCache
{
public:
    // Empty when the session has no folder; nothing is then created or removed.
    static QString storePath();

    // Empties the folder and makes it again.
    void initStore();
    // Removes the folder with its content.
    void clearStore();
    // Makes the folder when it is missing.
    void ensureStore();
};
