#pragma once

// Marks the library's public functions and classes; everything else stays hidden.
#define TRACEWRIGHT_API __attribute__((visibility("default")))
