#include "registry_text.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "trace.h"
#include "utf8.h"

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

// The start of a character that the end of the text cuts short, as in a file still being
// written.
bool IsCutShortCharacter(std::string_view rest) {
  const auto lead = static_cast<unsigned char>(rest[0]);
  const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
  return lead >= 0xc2 && lead <= 0xf4 && rest.size() < length &&
         std::all_of(rest.begin() + 1, rest.end(), IsContinuationByte);
}

// The offset of the first byte that is not part of a UTF-8 character, or nullopt.
std::optional<std::size_t> FirstNonUtf8Byte(std::string_view text) {
  for (std::size_t offset = 0; offset < text.size();) {
    const std::optional<CodePoint> code_point = DecodeUtf8(text.substr(offset));
    if (!code_point) {
      if (IsCutShortCharacter(text.substr(offset))) {
        return std::nullopt;
      }
      return offset;
    }
    offset += code_point->length;
  }
  return std::nullopt;
}

// Offset of the last byte before offset that is not white space, or nullopt.
std::optional<std::size_t> PreviousToken(std::string_view text, std::size_t offset) {
  const std::size_t found = text.substr(0, offset).find_last_not_of(" \t\r\n");
  return found == std::string_view::npos ? std::nullopt : std::optional(found);
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// What the parser names when it meets the start of a value where it expected the end of an
// array or object.
constexpr std::array<std::string_view, 7> kValueStarts{"unexpected string literal",
                                                       "unexpected number literal",
                                                       "unexpected true literal",
                                                       "unexpected false literal",
                                                       "unexpected null literal",
                                                       "unexpected '['",
                                                       "unexpected '{'"};

// The likely cause of the parser's complaint, shown by the text around the byte at offset,
// where the parser stopped; empty when the text shows none.
std::string LikelyCause(std::string_view text, std::size_t offset, std::string_view reason) {
  const char at = text[offset];
  const char next = offset + 1 < text.size() ? text[offset + 1] : '\0';
  if (Contains(reason, "invalid literal") &&
      (at == '#' || (at == '/' && (next == '/' || next == '*')))) {
    return "JSON has no comments: remove the comment";
  }
  if (Contains(reason, "after backslash") || Contains(reason, "must be followed by 4 hex digits")) {
    // The trace shows a backslash doubled, as JSON needs it.
    return "a backslash in JSON starts an escape: a Windows path needs \\ between its folders, as "
           "in C:\\vr\\runtime";
  }
  if ((at == ']' || at == '}') && Contains(reason, std::string("unexpected '") + at + "'")) {
    if (const std::optional<std::size_t> comma = PreviousToken(text, offset);
        comma && text[*comma] == ',') {
      return std::string("a comma before '") + at + "', at " + PositionOf(text, *comma) +
             ", which JSON does not allow after the last entry: remove it";
    }
  }
  if ((Contains(reason, "; expected ']'") || Contains(reason, "; expected '}'")) &&
      std::any_of(kValueStarts.begin(), kValueStarts.end(),
                  [reason](std::string_view start) { return Contains(reason, start); })) {
    return "a comma is missing between this entry and the one before it";
  }
  return "";
}

}  // namespace

std::optional<std::string> NulByteError(std::string_view text) {
  const std::size_t nul = text.find('\0');
  if (nul == std::string_view::npos) {
    return std::nullopt;
  }
  return PositionAndOffsetOf(text, nul) + ": a NUL byte, which no JSON text holds";
}

std::string ParseErrorInWords(std::string_view text, std::size_t position,
                              std::string_view parser_message) {
  if (const std::optional<std::size_t> bad_byte = FirstNonUtf8Byte(text)) {
    std::string words = PositionAndOffsetOf(text, *bad_byte) + ": the file is not UTF-8: byte 0x";
    AppendHex<2>(words, static_cast<unsigned char>(text[*bad_byte]));
    words +=
        " is not part of a UTF-8 character; a legacy code page may have written it (Windows "
        "PowerShell 5.1's Set-Content writes one): save the file again as UTF-8";
    return words;
  }
  // "line 1, column 5: syntax error while parsing value - ...": the parser's position, then
  // its reason.
  const std::size_t reason_start = parser_message.find(": ");
  if (position == 0 || position > text.size() || !parser_message.starts_with("line ") ||
      reason_start == std::string_view::npos) {
    return std::string(parser_message);
  }
  const std::string_view reason = parser_message.substr(reason_start + 2);
  const std::string cause = LikelyCause(text, position - 1, reason);
  if (cause.empty()) {
    return std::string(parser_message);
  }
  std::string words(parser_message.substr(0, reason_start));
  words += ": ";
  words += cause;
  words += " (";
  words += reason;
  words += ")";
  return words;
}

}  // namespace openvr_api
