#include "trace/trace.h"

#include <optional>

#include "trace/utf8.h"

namespace openvr_api {
namespace {

// A longer line is cut short: standard error on a pipe takes a line of this size at once, so
// that lines from several threads or processes never mix within a line.
constexpr std::size_t kMaxLineSize = platform::kMaxDiagnosticLineSize;

}  // namespace

Trace Trace::FromEnvironment() {
  const std::optional<std::string> setting = platform::EnvironmentVariable("OPENVR_API_DEBUG");
  return Trace(setting && !setting->empty() && *setting != "0");
}

void Trace::Emit(std::string line) noexcept {
  if (line.size() > kMaxLineSize) {
    static constexpr std::string_view kCut = " [...]";
    std::size_t end = kMaxLineSize - kCut.size();
    while (IsContinuationByte(line[end])) {
      --end;
    }
    line.resize(end);
    line += kCut;
  }
  platform::WriteDiagnosticLine(line);
}

}  // namespace openvr_api
