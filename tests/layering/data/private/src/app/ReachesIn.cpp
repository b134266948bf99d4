/*
 * Calls both engine functions and names Hidden.h in three different ways.
 */
#include "engine/Hidden.h"
#include "engine/Public.h"
#include "../../libs/engine/src/Hidden.h"
#include "Hidden.h"

int appCall() { return publicCall() + hiddenCall(); }
