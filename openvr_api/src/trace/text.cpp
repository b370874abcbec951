#include "trace/text.h"

#include <charconv>
#include <optional>

#include "trace/utf8.h"

namespace openvr_api {
namespace {

// Characters that are valid but would end the line, act on a terminal, or reorder the text
// around them on screen.
bool MustEscape(char32_t c) {
  return c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f) || c == 0x2028 || c == 0x2029 ||
         c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) ||
         (c >= 0x2066 && c <= 0x2069);
}

// Escapes text onto line; what goes beyond the longest trace line would only be cut off again.
void AppendEscaped(std::string& line, std::string_view text) {
  // The limit is checked before each character, so the line may end a few bytes past it;
  // Trace::Emit then cuts it to size.
  while (!text.empty() && line.size() <= platform::kMaxDiagnosticLineSize) {
    const std::optional<CodePoint> code_point = DecodeUtf8(text);
    if (!code_point) {
      line += "\\x";
      // Only the bad lead byte is escaped, for example a lone 0xff as \xff, and decoding resumes
      // at the next byte.
      AppendHex<2>(line, static_cast<unsigned char>(text[0]));
      text.remove_prefix(1);
      continue;
    }
    const char32_t c = code_point->value;
    if (c == '"' || c == '\\') {
      line += '\\';
      line += static_cast<char>(c);
    } else if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else if (c == '\t') {
      line += "\\t";
    } else if (c < 0x80 && MustEscape(c)) {
      line += "\\x";
      AppendHex<2>(line, c);
    } else if (MustEscape(c)) {
      line += "\\u{";
      AppendHex<4>(line, c);
      line += '}';
    } else {
      // The sequence's own bytes are copied, not re-encoded.
      line.append(text.substr(0, code_point->length));
    }
    text.remove_prefix(code_point->length);
  }
}

}  // namespace

std::string_view FileTypeInWords(platform::FileType type) {
  using platform::FileType;
  switch (type) {
    case FileType::kRegularFile:
      return "a regular file";
    case FileType::kDirectory:
      return "a directory";
    case FileType::kNamedPipe:
      return "a named pipe";
    case FileType::kCharacterDevice:
      return "a character device";
    case FileType::kBlockDevice:
      return "a block device";
    case FileType::kSocket:
      return "a socket";
    case FileType::kOther:
      break;
  }
  // kOther, and any value outside the enumeration, share these words.
  return "an unknown kind of file";
}

std::string AsciiLowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    // Only the bytes 'A' to 'Z' change, so the bytes of multi-byte UTF-8 characters stay intact.
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lower;
}

bool SameButForCase(std::string_view a, std::string_view b) {
  return AsciiLowerCase(a) == AsciiLowerCase(b);
}

void Append(std::string& line, std::string_view text) { line.append(text); }

void Append(std::string& line, Quoted value) {
  line += '"';
  AppendEscaped(line, value.text);
  line += '"';
}

void Append(std::string& line, Escaped value) { AppendEscaped(line, value.text); }

void Append(std::string& line, platform::SystemError error) {
  AppendEscaped(line, platform::DescribeSystemError(error));
}

void Append(std::string& line, std::uint64_t number) {
  char digits[20];
  // Twenty digits hold the largest 64-bit value, 18446744073709551615, so to_chars always fits.
  const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
  line.append(digits, end);
}

}  // namespace openvr_api
