#include "registry_text.h"

#include <algorithm>
#include <cstdint>

#include "trace.h"

namespace openvr_api {
namespace {

// "line 2, column 5" for the byte at offset: lines and columns counted from 1, in bytes, as the
// JSON parser counts them.
std::string PositionOf(std::string_view text, std::size_t offset) {
  const std::string_view before = text.substr(0, offset);
  const std::size_t line_start = before.rfind('\n') + 1;  // 0 when no line feed comes before
  std::string position = "line ";
  Append(position, static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n')) + 1);
  Append(position, ", column ");
  Append(position, static_cast<std::uint64_t>(offset - line_start + 1));
  return position;
}

// The same, with the offset from the start of the file as a hex editor shows it.
std::string PositionAndOffsetOf(std::string_view text, std::size_t offset) {
  std::string position = PositionOf(text, offset);
  Append(position, " (offset ");
  Append(position, static_cast<std::uint64_t>(offset));
  Append(position, ")");
  return position;
}

}  // namespace

std::optional<std::string> NulByteError(std::string_view text) {
  const std::size_t nul = text.find('\0');
  if (nul == std::string_view::npos) {
    return std::nullopt;
  }
  return PositionAndOffsetOf(text, nul) + ": a NUL byte, which no JSON text holds";
}

}  // namespace openvr_api
