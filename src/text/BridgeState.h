/*
 * Gathers in one struct what the bridge's functions keep between calls; they reach it through
 * state(), and a test clears it by assigning a fresh one.
 */
#pragma once

// The text bridge's process-wide state, shared by its own files only.

#include "text_engine/RenderOptions.h"
#include "text_engine/TextEngine.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace rv::text::detail {

struct BridgeState
{
    std::unique_ptr<text_engine::TextEngine> engine;
    std::vector<std::string> engineDirectories;
    std::vector<std::string> additionalLocations;
    text_engine::RenderOptions config;
    bool configLoaded = false;
    // Destroying this object deletes the folder, so it has to outlive every use of the copied
    // fonts.
    std::unique_ptr<QTemporaryDir> builtinFonts;
    bool builtinFontsCopied = false;
    // Refilled together with its reverse, engineToOffered, by availableFontNames().
    std::unordered_map<std::string, std::string> offeredToEngine;
    std::unordered_map<std::string, std::string> engineToOffered;
    std::unordered_set<std::string> additionalFonts;
    int mergePreflightCount = 0;
    int renderCount = 0;
    std::optional<QString> resourcesDirOverride;
};

BridgeState &state();

}  // namespace rv::text::detail
