/*
 * Declares a call kept in src, outside the include folder.
 */
#pragma once

int hiddenCall();
