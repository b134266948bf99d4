#pragma once

#include <QString>

namespace rv::test {

// Points HOME, the XDG folders and TMPDIR at a fresh folder under the system
// temporary folder, so settings, standard paths and local sockets never touch
// the user's real ones. Must run before any Qt application object exists.
// The folder is removed at process exit unless RV_KEEP_TEST_DIRS is set.
class IsolatedUserFolders
{
public:
    static void installForProcess();
    // From then on every GoogleTest test starts with fresh folders of its
    // own (and the settings store inside them), so no test sees what another
    // left and each runs alike alone, filtered or in the whole executable.
    static void installForEachTest();

    // The root every redirected folder lives in.
    static QString root();
};

}  // namespace rv::test
