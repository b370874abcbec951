/*
 * Decodes the single UTF-8 sequence at the start of a text. The lead byte sets the length, the
 * payload bits and the smallest value that length may encode. Each continuation byte then adds six
 * bits, and the result is range-checked.
 */
#include "trace/utf8.h"

namespace openvr_api {

std::optional<CodePoint> DecodeUtf8(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  char32_t value = 0;
  char32_t smallest = 0;
  if (lead < 0x80) {
    return CodePoint{lead, 1};
  } else if ((lead & 0xe0) == 0xc0) {
    length = 2, value = lead & 0x1f, smallest = 0x80;
  } else if ((lead & 0xf0) == 0xe0) {
    length = 3, value = lead & 0x0f, smallest = 0x800;
  } else if ((lead & 0xf8) == 0xf0) {
    length = 4, value = lead & 0x07, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  // A sequence cut off at the end of the text is refused, so AppendEscaped escapes only its lead
  // byte.
  if (text.size() < length) {
    return std::nullopt;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsContinuationByte(text[i])) {
      return std::nullopt;
    }
    value = (value << 6) | (static_cast<unsigned char>(text[i]) & 0x3f);
  }
  // The bytes C0 80 decode to 0, below the smallest value of 0x80, so that overlong form is
  // refused; ED A0 80 gives the surrogate 0xd800, which is also refused.
  if (value < smallest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) {
    return std::nullopt;
  }
  return CodePoint{value, length};
}

}  // namespace openvr_api
