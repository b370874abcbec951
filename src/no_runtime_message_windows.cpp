/*
 * Windows has no secure mode, so every call returns one line.
 */
#include "no_runtime_message.h"

const char* NoRuntimeMessage() { return kNoRuntime; }
