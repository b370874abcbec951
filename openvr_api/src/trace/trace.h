// The library's opt-in trace: when OPENVR_API_DEBUG is set to anything but "" or "0", every
// step of discovery is explained on standard error, one line each, beginning "openvr_api: ".
#ifndef OPENVR_API_TRACE_H
#define OPENVR_API_TRACE_H

#include <concepts>
#include <cstddef>
#include <string>
#include <type_traits>

#include "trace/text.h"

namespace openvr_api {

// A piece of a line that Trace::Line takes as it is: what the caller has already (text, a Quoted
// or Escaped value, an error, a number). A string made for the line is not one, as it would be
// made before the trace is asked whether it is on: a line maker makes it instead.
template <typename Piece>
concept LinePiece =
    !std::same_as<std::remove_const_t<Piece>, std::string> && !std::invocable<Piece>;

// A callable that makes a whole line: [&] { return Words(...); }.
template <typename MakeLine>
concept LineMaker = std::same_as<std::invoke_result_t<const MakeLine&>, std::string>;

// A callable that does work only the trace needs, and may write lines of its own.
template <typename Step>
concept TraceStep = std::is_void_v<std::invoke_result_t<const Step&>>;

class Trace {
 public:
  // On when OPENVR_API_DEBUG asks for it; always off in a process that does not trust its
  // environment.
  static Trace FromEnvironment();

  // How many lines the trace has made so far, written or dropped: whether a step said anything.
  std::size_t LineCount() const { return lines_; }

  // Writes one line made of the pieces, as Words makes it. With the trace off nothing is
  // formatted; a line that cannot be made or written is dropped, so that tracing never changes
  // what the library answers.
  template <LinePiece... Pieces>
  void Line(Pieces&&... pieces) const noexcept {
    if (enabled_) {
      Write([&] { return Words(pieces...); });
    }
  }

  // Writes the line that make_line returns, calling it only when the trace is on and dropping the
  // line when it throws: trace.Line([&] { return Words(...); }) makes nothing with the trace off.
  template <LineMaker MakeLine>
  void Line(const MakeLine& make_line) const noexcept {
    if (enabled_) {
      Write(make_line);
    }
  }

  // Does step when the trace is on; a step that throws ends there, as a line that cannot be made
  // is dropped, and leaves the answer as it is.
  template <TraceStep Step>
  void Aside(const Step& step) const noexcept {
    if (!enabled_) {
      return;
    }
    try {
      step();
    } catch (...) {
      // Out of memory: what the step had not said yet is lost, nothing else.
    }
  }

 private:
  explicit Trace(bool enabled) : enabled_(enabled) {}

  // Writes the line that make_line returns; the trace is on.
  template <typename MakeLine>
  void Write(const MakeLine& make_line) const noexcept {
    ++lines_;
    try {
      Emit(Words("openvr_api: ", make_line()));
    } catch (...) {
      // Out of memory: the line is lost, nothing else.
    }
  }

  static void Emit(std::string line) noexcept;

  bool enabled_;
  mutable std::size_t lines_ = 0;
};

}  // namespace openvr_api

#endif  // OPENVR_API_TRACE_H
