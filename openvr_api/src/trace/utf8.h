// Decoding UTF-8 text one character at a time.
#ifndef OPENVR_API_UTF8_H
#define OPENVR_API_UTF8_H

#include <cstddef>
#include <optional>
#include <string_view>

namespace openvr_api {

struct CodePoint {
  char32_t value;
  std::size_t length;  // in bytes
};

// The UTF-8 sequence at the start of text, which must not be empty, or nullopt when it is not
// well-formed (overlong forms, surrogates and values beyond U+10FFFF included).
std::optional<CodePoint> DecodeUtf8(std::string_view text);

// Whether c continues a UTF-8 character rather than starting one.
inline bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

}  // namespace openvr_api

#endif  // OPENVR_API_UTF8_H
