/*
 * Declares the engine's public call, found under the engine's include folder.
 */
#pragma once

int publicCall();
