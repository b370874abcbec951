// The library's opt-in trace: when OPENVR_API_DEBUG is set to anything but "" or "0", every
// step of discovery is explained on standard error, one line each, beginning "openvr_api: ".
#ifndef OPENVR_API_TRACE_H
#define OPENVR_API_TRACE_H

#include <cstddef>
#include <string>

#include "trace/text.h"

namespace openvr_api {

class Trace {
 public:
  // On when OPENVR_API_DEBUG asks for it; always off in a process that does not trust its
  // environment.
  static Trace FromEnvironment();

  // Whether lines are written: a caller may skip work that only the trace needs.
  bool IsOn() const { return enabled_; }

  // How many lines the trace has made so far, written or dropped: whether a step said anything.
  std::size_t LineCount() const { return lines_; }

  // Writes one line made of the pieces, as Words makes it. With the trace off nothing is
  // formatted; a line that cannot be made or written is dropped, so that tracing never changes
  // what the library answers.
  template <typename... Pieces>
  void Line(const Pieces&... pieces) const noexcept {
    if (!enabled_) {
      return;
    }
    ++lines_;
    try {
      Emit(Words("openvr_api: ", pieces...));
    } catch (...) {
      // Out of memory: the line is lost, nothing else.
    }
  }

 private:
  explicit Trace(bool enabled) : enabled_(enabled) {}

  static void Emit(std::string line) noexcept;

  bool enabled_;
  mutable std::size_t lines_ = 0;
};

}  // namespace openvr_api

#endif  // OPENVR_API_TRACE_H
