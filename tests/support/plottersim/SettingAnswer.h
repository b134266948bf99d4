#pragma once

namespace rv::plottersim {

// How the simulated controller answers a write of one of its settings:
// takes it and says "ok", refuses it with an error, or never answers.
enum class SettingAnswer { Ok, Error, Silent };

}  // namespace rv::plottersim
