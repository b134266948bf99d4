// The start-up registration of the four render modes. This file is built as
// an object library linked straight into the program and the tests: in a
// static library nothing would reference it and the linker would drop it.
// One file keeps the registration order fixed (lines first); the registrars
// run before main, so their log lines go to standard error.
#include <csignal>
#include <memory>

#include "imagetool/LinesModeConfig.h"
#include "imagetool/ModeRegistry.h"
#include "imagetool/PaintShadesConfig.h"
#include "imagetool/PaintShadesV2Config.h"
#include "imagetool/PaintShapesConfig.h"

namespace rv::imagetool {
namespace {

// These lines are written before the entry function can say that output to a
// reader that has gone (a relaunch outliving its launcher's pipe) must fail
// quietly: say it here first, or the first registration ends the program.
const auto ignoreBrokenPipes = std::signal(SIGPIPE, SIG_IGN);

template <class Mode> struct ModeRegistrar
{
    ModeRegistrar()
    {
        auto config = std::make_unique<Mode>();
        ModeRegistry::instance().registerMode(std::move(config));
    }
};

const ModeRegistrar<LinesModeConfig> registerLinesMode;
const ModeRegistrar<PaintShapesConfig> registerPaintShapesMode;
const ModeRegistrar<PaintShadesConfig> registerPaintShadesMode;
const ModeRegistrar<PaintShadesV2Config> registerPaintShadesV2Mode;

}  // namespace
}  // namespace rv::imagetool
