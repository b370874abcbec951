// Text for the trace and the refusals: values quoted and escaped so that no byte of theirs can
// break a line or steer a terminal, and lines made of pieces.
#ifndef OPENVR_API_TEXT_H
#define OPENVR_API_TEXT_H

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace openvr_api {

// A value shown in quotes and escaped.
struct Quoted {
  std::string_view text;
};

// A JSON message or other text from elsewhere, escaped like a quoted value but shown bare.
struct Escaped {
  std::string_view text;
};

void Append(std::string& line, std::string_view text);
void Append(std::string& line, Quoted value);
void Append(std::string& line, Escaped value);
void Append(std::string& line, platform::SystemError error);
void Append(std::string& line, std::uint64_t number);
// Appends value as kDigits hexadecimal digits, in lower case, leading zeros included.
template <int kDigits>
void AppendHex(std::string& line, std::uint32_t value) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  for (int shift = (kDigits - 1) * 4; shift >= 0; shift -= 4) {
    line += kHexDigits[(value >> shift) & 0xf];
  }
}

// What a path names, in words: "a regular file", "a directory", ...
std::string_view FileTypeInWords(platform::FileType type);

// text with its ASCII letters in lower case, and every other byte as it is.
std::string AsciiLowerCase(std::string_view text);

// Whether a and b are the same but for the case of ASCII letters.
bool SameButForCase(std::string_view a, std::string_view b);

// Text made of the pieces: text, Quoted and Escaped values, system errors, and sizes and counts
// shown as numbers (characters and truth values are not numbers here).
template <typename... Pieces>
std::string Words(const Pieces&... pieces) {
  std::string words;
  const auto append = [&words]<typename Piece>(const Piece& piece) {
    if constexpr (std::unsigned_integral<Piece> && !std::same_as<Piece, bool> &&
                  !std::same_as<Piece, char>) {
      Append(words, static_cast<std::uint64_t>(piece));
    } else {
      Append(words, piece);
    }
  };
  (append(pieces), ...);
  return words;
}

}  // namespace openvr_api

#endif  // OPENVR_API_TEXT_H
