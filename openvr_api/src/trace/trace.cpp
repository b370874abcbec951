#include "trace/trace.h"

#include <optional>

#include "trace/utf8.h"

namespace openvr_api {

Trace Trace::FromEnvironment() {
  const std::optional<std::string> setting = platform::EnvironmentVariable("OPENVR_API_DEBUG");
  return Trace(setting && !setting->empty() && *setting != "0");
}

// A longer line is cut short: standard error on a pipe takes a line of this size at once, so
// that lines from several threads or processes never mix within a line.
void Trace::Emit(std::string line) noexcept {
  if (line.size() > platform::kMaxDiagnosticLineSize) {
    static constexpr std::string_view kCut = " [...]";
    std::size_t end = platform::kMaxDiagnosticLineSize - kCut.size();
    while (IsContinuationByte(line[end])) {
      --end;
    }
    line.resize(end);
    line += kCut;
  }
  platform::WriteDiagnosticLine(line);
}

}  // namespace openvr_api
