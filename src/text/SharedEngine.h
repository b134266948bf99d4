#pragma once

#include "text_engine/RenderOptions.h"
#include "text_engine/TextEngine.h"

#include <string>

// The one text engine of the process and the configuration every render
// starts from. GUI thread only.
namespace rv::text {

// Builds the engine on first use and rebuilds it when the usable font folders
// changed (each build raises the executor's font generation). A rebuild
// destroys the previous engine: fetch it here for every call and keep no
// reference. Throws std::runtime_error "No font directories found for
// text-engine" when there is no font folder at all.
text_engine::TextEngine &sharedEngine();

// Reads the built-in settings file, then the user's over it; once per
// process, whatever the outcome.
void loadEngineConfig();
const text_engine::RenderOptions &loadedEngineConfig();
std::string defaultEngineFontFace();
// The handwriting service endpoint; empty keeps all text on this machine.
std::string scriptServiceUrl();

// Diagnostics: merge preflights and engine renders run so far.
int mergePreflightCount();
int renderCount();
void countMergePreflight();
void countRender();

}  // namespace rv::text
