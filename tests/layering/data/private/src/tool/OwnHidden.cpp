/*
 * The quoted include finds the Hidden.h beside this file first.
 */
#include "Hidden.h"

int toolHidden() { return 2; }
