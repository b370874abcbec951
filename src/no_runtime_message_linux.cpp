/*
 * Chooses the no-runtime line. With our own library, a nonzero AT_SECURE marks a privileged
 * process and gets the line about the missing trace.
 */
#include <sys/auxv.h>

#include "no_runtime_message.h"

const char* NoRuntimeMessage() {
  if constexpr (kOwnLibrary) {
    if (getauxval(AT_SECURE) != 0) {
      return "vr-runtime-path: no OpenVR runtime found (the library writes no trace in a "
             "privileged process: run an unprivileged copy with OPENVR_API_DEBUG=1 to see where "
             "it looked)\n";
    }
  }
  return kNoRuntime;
}
