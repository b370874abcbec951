#include "registry_text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "trace.h"
#include "utf8.h"

namespace openvr_api {
namespace {

constexpr std::size_t npos = std::string_view::npos;

// "line 2, column 5" for the last of the first bytes_read bytes of text, counted as the JSON
// parser counts: from 1, in bytes; a line feed begins a line at column 0, and reading past the
// end counts as one more byte.
std::string LineAndColumn(std::string_view text, std::size_t bytes_read) {
  const std::string_view read = text.substr(0, bytes_read);
  const std::size_t line_start = read.rfind('\n') + 1;  // 0 when no line feed comes before
  std::string words = "line ";
  Append(words, static_cast<std::uint64_t>(std::count(read.begin(), read.end(), '\n')) + 1);
  Append(words, ", column ");
  Append(words, static_cast<std::uint64_t>(bytes_read - line_start));
  return words;
}

// The same for the byte at offset, with the offset from the start of the file as a hex editor
// shows it.
std::string PositionAndOffsetOf(std::string_view text, std::size_t offset) {
  std::string position = LineAndColumn(text, offset + 1);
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

// Offset of the last byte before offset that is not white space, or npos.
std::size_t PreviousToken(std::string_view text, std::size_t offset) {
  return text.substr(0, offset).find_last_not_of(" \t\r\n");
}

// Where the token whose last byte is at `end` begins: a string at its opening quote (one that no
// backslash escapes), a number or a literal at its first character.
std::size_t TokenStart(std::string_view text, std::size_t end) {
  const auto escaped = [text](std::size_t quote) {
    const std::size_t run = quote - (text.substr(0, quote).find_last_not_of('\\') + 1);
    return run % 2 == 1;
  };
  if (text[end] == '"') {
    for (std::size_t at = end; at-- > 0;) {
      if (text[at] == '"' && !escaped(at)) {
        return at;
      }
    }
  }
  const auto in_literal = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '+' || c == '-';
  };
  while (end > 0 && in_literal(text[end]) && in_literal(text[end - 1])) {
    --end;
  }
  return end;
}

// What encloses offset `end` of a text that is valid JSON before it: the innermost '[' or '{'
// still open ('\0' at the top level), or, when the top-level array or object closed before, the
// offset of its last byte.
struct Nesting {
  char innermost = '\0';
  std::size_t top_level_end = std::string_view::npos;
};
Nesting NestingAt(std::string_view text, std::size_t end) {
  std::string open;
  bool in_string = false;
  for (std::size_t at = 0; at < end; ++at) {
    const char c = text[at];
    if (in_string) {
      at += c == '\\' ? 1 : 0;
      in_string = c != '"';
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      open += c;
    } else if ((c == ']' || c == '}') && !open.empty()) {
      open.pop_back();
      if (open.empty()) {
        return {.innermost = '\0', .top_level_end = at};
      }
    }
  }
  return {.innermost = open.empty() ? '\0' : open.back()};
}

// Whether the byte at `at` is where an escape went wrong: the byte after a backslash, or after
// "\u" and fewer than four hex digits.
bool IsBadEscape(std::string_view text, std::size_t at) {
  const std::string_view before = text.substr(0, at);
  if ((at - (before.find_last_not_of('\\') + 1)) % 2 == 1) {
    return true;
  }
  const std::size_t hex_start = before.find_last_not_of("0123456789abcdefABCDEF") + 1;
  return at - hex_start < 4 && before.substr(0, hex_start).ends_with("\\u");
}

bool StartsAValue(char c) { return std::string_view("\"[{-0123456789tfn").find(c) != npos; }
bool EndsAValue(char c) { return std::string_view("\"]}0123456789el").find(c) != npos; }

// The likely mistake shown by the bytes of the text up to offset `at`, where the parser stopped;
// empty when they show none.
std::string LikelyMistake(std::string_view text, std::size_t at) {
  const char c = text[at];
  const char next = at + 1 < text.size() ? text[at + 1] : '\0';
  if (c == '#' || (c == '/' && (next == '/' || next == '*'))) {
    return "JSON has no comments: remove the comment";
  }
  if (IsBadEscape(text, at)) {
    return "a backslash in JSON starts an escape: a Windows path needs \\\\ between its folders, "
           "as in C:\\\\vr\\\\runtime";
  }
  if (c == '\t') {
    return "a tab inside a string must be written \\t";
  }
  if (c == '\n' || c == '\r') {
    return "a line break inside a string: its closing quote may be missing";
  }
  const std::size_t previous = PreviousToken(text, at);
  if ((c == ']' || c == '}') && previous != npos && text[previous] == ',') {
    return std::string("a comma before '") + c + "', at " + LineAndColumn(text, previous + 1) +
           ", which JSON does not allow after the last entry: remove it";
  }
  const std::size_t start = TokenStart(text, at);
  const Nesting nesting = NestingAt(text, start);
  if (nesting.top_level_end != npos) {
    return std::string("the file goes on after its JSON ") +
           (text[nesting.top_level_end] == '}' ? "object" : "array") + " ends at " +
           LineAndColumn(text, nesting.top_level_end + 1) + ": remove what follows";
  }
  const std::size_t before = PreviousToken(text, start);
  if (nesting.innermost == '\0' || !StartsAValue(text[start]) || before == npos ||
      !EndsAValue(text[before])) {
    return "";
  }
  // In an object, a string that follows '{' or ',' is a key, which a colon must follow.
  const std::size_t before_key = PreviousToken(text, TokenStart(text, before));
  if (nesting.innermost == '{' && text[before] == '"' && before_key != npos &&
      (text[before_key] == '{' || text[before_key] == ',')) {
    return "a colon is missing after the key before this value";
  }
  return "a comma is missing between this entry and the one before it";
}

}  // namespace

std::optional<std::string> NulByteError(std::string_view text) {
  const std::size_t nul = text.find('\0');
  if (nul == std::string_view::npos) {
    return std::nullopt;
  }
  return PositionAndOffsetOf(text, nul) + ": a NUL byte, which no JSON text holds";
}

std::string JsonErrorInWords(std::string_view text, std::size_t position,
                             std::string_view parser_message) {
  if (const std::optional<std::size_t> bad_byte = FirstNonUtf8Byte(text)) {
    std::string words = PositionAndOffsetOf(text, *bad_byte) + ": the file is not UTF-8: byte 0x";
    AppendHex<2>(words, static_cast<unsigned char>(text[*bad_byte]));
    words +=
        " is not part of a UTF-8 character; a legacy code page may have written it (Windows "
        "PowerShell 5.1's Set-Content writes one): save the file again as UTF-8";
    return words;
  }
  // The parser's reason, after where it found it ("... at line 1, column 5: <reason>"), which
  // the words give from the text itself.
  std::string_view reason = parser_message;
  if (const std::size_t where_ends = reason.find(": "); where_ends != std::string_view::npos) {
    reason.remove_prefix(where_ends + 2);
  }
  std::string words = LineAndColumn(text, position) + ": ";
  const std::string mistake =
      position > 0 && position <= text.size() ? LikelyMistake(text, position - 1) : "";
  if (mistake.empty()) {
    Append(words, Escaped{reason});
    return words;
  }
  Append(words, mistake);
  Append(words, " (");
  Append(words, Escaped{reason});
  Append(words, ")");
  return words;
}

}  // namespace openvr_api
