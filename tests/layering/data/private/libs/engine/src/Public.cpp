/*
 * Defines both engine calls; the public one forwards to the hidden one.
 */
#include "Hidden.h"
#include "engine/Public.h"

int publicCall() { return hiddenCall(); }
int hiddenCall() { return 1; }
