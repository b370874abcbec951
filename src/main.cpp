// vr-runtime-path: prints the path of the OpenVR runtime as one line on standard output.
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "find_runtime_path.h"
#if defined(_WIN32)
#include "console_line.h"
#endif
#if defined(VR_RUNTIME_PATH_OWN_LIBRARY) && defined(__linux__)
#include <sys/auxv.h>
#endif

namespace {

// What the tool says when there is no runtime. Our own library explains its search when asked
// to, but never in a set-user-ID, set-group-ID or otherwise privileged process (what glibc
// calls secure mode, which Windows does not have); another library may not know how. The tool
// reads no variable, so the words hold whether the trace is on or not.
const char* NoRuntimeMessage() {
#if defined(VR_RUNTIME_PATH_OWN_LIBRARY) && defined(__linux__)
  if (getauxval(AT_SECURE) != 0) {
    return "vr-runtime-path: no OpenVR runtime found (the library writes no trace in a "
           "privileged process: run an unprivileged copy with OPENVR_API_DEBUG=1 to see where it "
           "looked)\n";
  }
#endif
#if defined(VR_RUNTIME_PATH_OWN_LIBRARY)
  return "vr-runtime-path: no OpenVR runtime found (with OPENVR_API_DEBUG=1 the library says "
         "where it looked)\n";
#else
  return "vr-runtime-path: no OpenVR runtime found\n";
#endif
}

}  // namespace

int main(int /*argc*/, char* /*argv*/[]) {
  const char* const path_text = FindRuntimePath();
  if (path_text == nullptr) {
    std::cerr << NoRuntimeMessage();
    return 1;
  }

  const std::string path(path_text);
#if defined(_WIN32)
  // A console would show the UTF-8 bytes in its own code page; as text it shows the characters.
  if (WriteLineToConsole(path)) {
    return 0;
  }
#endif
  std::cout.write(path.data(), static_cast<std::streamsize>(path.size()));
  std::cout.put('\n');
  std::cout.flush();
  // A line that never arrived (full disk, closed pipe) must not look like success.
  if (!std::cout) {
    const int write_error = errno;
    std::cerr << "vr-runtime-path: cannot write to standard output";
    if (write_error != 0) {
      std::cerr << ": " << std::strerror(write_error);
    }
    std::cerr << '\n';
    return 1;
  }
  return 0;
}
