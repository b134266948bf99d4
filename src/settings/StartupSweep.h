#pragma once

namespace rv::settings {

// The start-up sweep of the temporaries killed writers left: the
// application's data and configuration folders, the folder of the settings
// file and the folder the user last exported to.
void removeStrayTemporariesAtStartup();

}  // namespace rv::settings
