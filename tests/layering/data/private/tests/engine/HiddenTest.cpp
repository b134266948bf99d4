/*
 * Calls the engine's hidden function directly, without going through publicCall.
 */
#include "Hidden.h"

int testedCall() { return hiddenCall(); }
