#pragma once

// A header of its own that shares a private name of the engine.
int toolHidden();
