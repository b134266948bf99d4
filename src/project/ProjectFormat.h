#pragma once

#include <QString>

namespace rv::project {

// What a project uses of the later bundle formats; the version written is
// the lowest one that expresses all of it.
struct ProjectFormatFeatures
{
    bool nonFlow = true;
    bool flowDigest = false;
    int baseSeed = 0;
    bool flowStartWords = false;
    bool rescale = false;
    bool seeds = false;
    int activeDocument = 1;
    int activeDocumentPage = 1;
    int textOverflow = 0;
    bool editor = false;
    bool schema2 = false;
    bool schema3 = false;
    bool tct2 = false;
};

int formatVersionForFeatures(const ProjectFormatFeatures &features);

// "SingleFile", "FileBatch", "MergeBatch", "FlowDocument" or "FlowMerge" for
// the modes 0 to 4; empty for any other value.
QString documentModeName(int mode);

// A document id names an "editor/" entry, so it must be a plain name: 1 to
// 128 of A-Z, a-z, 0-9, "-", "." and "_", without "..".
bool isPlainDocumentId(const QString &docId);

}  // namespace rv::project
