#include "words/json_error_words.h"

#include <algorithm>

#include "platform/platform.h"
#include "trace/text.h"
#include "trace/utf8.h"

namespace openvr_api {
namespace {

constexpr std::size_t npos = std::string_view::npos;

// "line 2, column 5" for the last of the first bytes_read bytes of text, counted as the JSON
// parser counts: from 1, in bytes; a line feed begins a line at column 0, and reading past the
// end counts as one more byte.
std::string LineAndColumn(std::string_view text, std::size_t bytes_read) {
  const std::string_view read = text.substr(0, bytes_read);
  const auto line_breaks = static_cast<std::size_t>(std::count(read.begin(), read.end(), '\n'));
  return Words("line ", line_breaks + 1, ", column ", bytes_read - (read.rfind('\n') + 1));
}

// The same for the byte at offset, with the offset from the start of the file as a hex editor
// shows it.
std::string PositionAndOffsetOf(std::string_view text, std::size_t offset) {
  return Words(LineAndColumn(text, offset + 1), " (offset ", offset, ")");
}

// The offset of the first byte that is not part of a UTF-8 character, or npos. A character that
// the end of the text cuts short, as in a file still being written, does not count.
std::size_t FirstNonUtf8Byte(std::string_view text) {
  for (std::size_t offset = 0; offset < text.size();) {
    const std::optional<CodePoint> code_point = DecodeUtf8(text.substr(offset));
    if (code_point) {
      offset += code_point->length;
      continue;
    }
    const std::string_view rest = text.substr(offset);
    const auto lead = static_cast<unsigned char>(rest[0]);
    const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
    const bool cut_short = lead >= 0xc2 && lead <= 0xf4 && rest.size() < length &&
                           std::all_of(rest.begin() + 1, rest.end(), IsContinuationByte);
    return cut_short ? npos : offset;
  }
  return npos;
}

// Offset of the last byte before offset that is not white space, or npos.
std::size_t PreviousToken(std::string_view text, std::size_t offset) {
  return text.substr(0, offset).find_last_not_of(" \t\r\n");
}

// Whether the backslashes just before offset are an odd run, so that the last one escapes.
bool AfterABackslash(std::string_view text, std::size_t offset) {
  return (offset - (text.substr(0, offset).find_last_not_of('\\') + 1)) % 2 == 1;
}

// Where the token whose last byte is at `end` begins: a string at its opening quote, a number
// or a literal at its first character.
std::size_t TokenStart(std::string_view text, std::size_t end) {
  if (text[end] == '"') {
    for (std::size_t at = end; at-- > 0;) {
      if (text[at] == '"' && !AfterABackslash(text, at)) {
        return at;
      }
    }
  }
  const auto in_literal = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '+' || c == '-';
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
  std::size_t top_level_end = npos;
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
  const std::size_t hex_start = text.substr(0, at).find_last_not_of("0123456789abcdefABCDEF") + 1;
  return AfterABackslash(text, at) ||
         (at - hex_start < 4 && text.substr(0, hex_start).ends_with("\\u"));
}

// The likely mistake shown by the bytes of the text up to offset `at`, where the parser stopped;
// empty when they show none.
std::string LikelyMistake(std::string_view text, std::size_t at) {
  const char c = text[at];
  if (c == '#' || (c == '/' && (text.substr(at + 1, 1) == "/" || text.substr(at + 1, 1) == "*"))) {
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
    return Words("a comma before '", std::string_view(&c, 1), "', at ",
                 LineAndColumn(text, previous + 1),
                 ", which JSON does not allow after the last entry: remove it");
  }
  const std::size_t start = TokenStart(text, at);
  const Nesting nesting = NestingAt(text, start);
  if (nesting.top_level_end != npos) {
    return Words("the file goes on after its JSON ",
                 text[nesting.top_level_end] == '}' ? "object" : "array", " ends at ",
                 LineAndColumn(text, nesting.top_level_end + 1), ": remove what follows");
  }
  // A value that follows another in an array or object, which a comma would separate.
  const std::size_t before = PreviousToken(text, start);
  if (nesting.innermost == '\0' ||
      std::string_view("\"[{-0123456789tfn").find(text[start]) == npos || before == npos ||
      std::string_view("\"]}0123456789el").find(text[before]) == npos) {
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

std::string NulByteInWords(std::string_view text, std::size_t offset) {
  return PositionAndOffsetOf(text, offset) + ": a NUL byte, which no JSON text holds";
}

std::string JsonErrorInWords(std::string_view text, std::size_t position,
                             std::string_view parser_message) {
  if (const std::size_t bad_byte = FirstNonUtf8Byte(text); bad_byte != npos) {
    std::string words = PositionAndOffsetOf(text, bad_byte) + ": the file is not UTF-8: byte 0x";
    AppendHex<2>(words, static_cast<unsigned char>(text[bad_byte]));
    // Windows' own tools write code pages; on Linux the file came in another encoding.
    return Words(words, " is not part of a UTF-8 character",
                 platform::kWindows
                     ? "; a legacy code page may have written it (Windows PowerShell 5.1's "
                       "Set-Content writes one): save the file again as UTF-8"
                     : ", but the file must be UTF-8: iconv -f <its encoding> -t UTF-8 "
                       "converts it");
  }
  // The parser's reason, after where it found it ("... at line 1, column 5: <reason>"), which
  // the words give from the text itself.
  std::string_view reason = parser_message;
  if (const std::size_t where_ends = reason.find(": "); where_ends != npos) {
    reason.remove_prefix(where_ends + 2);
  }
  const bool at_the_end = position > text.size() && text.find_first_not_of(" \t\r\n") != npos;
  const std::string mistake =
      at_the_end ? "the file ends before its JSON value does: it was cut short, or a closing "
                   "quote, ']' or '}' is missing"
      : position > 0 && position <= text.size() ? LikelyMistake(text, position - 1)
                                                : "";
  if (mistake.empty()) {
    return Words(LineAndColumn(text, position), ": ", Escaped{reason});
  }
  return Words(LineAndColumn(text, position), ": ", mistake, " (", Escaped{reason}, ")");
}

}  // namespace openvr_api
