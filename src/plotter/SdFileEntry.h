#pragma once

#include <QList>
#include <QString>

namespace rv::plotter {

// One entry of the plotter card's listing. Card paths are relative to the
// card's root, joined with "/". A file whose name on the card begins with "✓"
// has been plotted: name drops that mark, fullPath keeps it (it is the real
// path on the card).
struct SdFileEntry
{
    QString name;
    QString fullPath;
    QString size;  // as the controller reports it; empty for folders and SDCACHE entries
    bool isDirectory = false;
    int depth = 0;
    bool completed = false;
    int listIndex = 0;  // position in the listing as received; numbered by the model

    bool operator==(const SdFileEntry &) const = default;
};

using SdFileEntryList = QList<SdFileEntry>;

}  // namespace rv::plotter
