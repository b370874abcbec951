#include "words/encoding_words.h"

#include "platform/platform.h"
#include "trace/text.h"

namespace openvr_api {
namespace {

// An encoding's names: in the trace's words, for iconv, and for PowerShell's -Encoding (which
// Windows PowerShell 5.1 and PowerShell 7 both take).
struct EncodingNames {
  std::string_view words;
  std::string_view iconv;
  std::string_view powershell;
};

EncodingNames NamesOf(OtherEncoding encoding) {
  switch (encoding) {
    case OtherEncoding::kUtf16LittleEndian:
      return {"UTF-16 (little endian)", "UTF-16LE", "Unicode"};
    case OtherEncoding::kUtf16BigEndian:
      return {"UTF-16 (big endian)", "UTF-16BE", "BigEndianUnicode"};
    case OtherEncoding::kUtf32LittleEndian:
      return {"UTF-32 (little endian)", "UTF-32LE", "UTF32"};
    case OtherEncoding::kUtf32BigEndian:
      break;
  }
  return {"UTF-32 (big endian)", "UTF-32BE", "BigEndianUTF32"};
}

// The length of the character at the start of text when PowerShell takes it for a single quote
// (' and the typographic ones, U+2018 to U+201B, in UTF-8), else 0.
std::size_t SingleQuoteLength(std::string_view text) {
  if (text.starts_with('\'')) {
    return 1;
  }
  return text.size() >= 3 && text.starts_with("\xe2\x80") &&
                 static_cast<unsigned char>(text[2]) >= 0x98 &&
                 static_cast<unsigned char>(text[2]) <= 0x9b
             ? 3
             : 0;
}

// path as a PowerShell string in single quotes, in which nothing is expanded and a quote is
// written twice. Its backslashes stay single, so that the command runs as shown; whatever else a
// trace line escapes is escaped.
std::string PowerShellLiteral(std::string_view path) {
  std::string doubled;
  for (std::size_t at = 0; at < path.size();) {
    const std::size_t quote = SingleQuoteLength(path.substr(at));
    const std::size_t length = quote == 0 ? 1 : quote;
    doubled.append(path.substr(at, length));
    if (quote != 0) {
      doubled.append(path.substr(at, length));
    }
    at += length;
  }
  std::string literal = "'";
  const std::string_view rest = doubled;
  for (std::size_t start = 0;;) {
    const std::size_t backslash = rest.find('\\', start);
    Append(literal, Escaped{rest.substr(start, backslash - start)});
    if (backslash == std::string_view::npos) {
      break;
    }
    literal += '\\';
    start = backslash + 1;
  }
  literal += '\'';
  return literal;
}

// Get-Content reads the whole file before Set-Content writes it again, and is told the encoding,
// which it would not find in a file without a byte-order mark. Set-Content's UTF8 is UTF-8 with a
// byte-order mark in Windows PowerShell 5.1 and without one in PowerShell 7; the library takes
// both.
std::string PowerShellCommand(OtherEncoding encoding, const std::string& registry_path) {
  const std::string literal = PowerShellLiteral(registry_path);
  return Words(encoding == OtherEncoding::kUtf16LittleEndian
                   ? "Windows PowerShell 5.1's Out-File and > write UTF-16, PowerShell 7's "
                     "write UTF-8; in either, "
                   : "in PowerShell, 5.1 or 7, ",
               "(Get-Content -Encoding ", NamesOf(encoding).powershell, " -LiteralPath ", literal,
               ") | Set-Content -Encoding UTF8 -LiteralPath ", literal, " saves it again as UTF-8");
}

// iconv keeps a byte-order mark, as UTF-8's, which the library takes too; it cannot write the
// file it reads, so it writes another that then takes the registry's place.
std::string IconvCommand(OtherEncoding encoding, const std::string& registry_path) {
  const std::string converted = Words(registry_path, ".utf8");
  return Words("iconv -f ", NamesOf(encoding).iconv, " -t UTF-8 ", Quoted{registry_path}, " > ",
               Quoted{converted}, " && mv ", Quoted{converted}, " ", Quoted{registry_path},
               " saves it again as UTF-8");
}

}  // namespace

std::string_view EncodingInWords(OtherEncoding encoding) { return NamesOf(encoding).words; }

std::string SaveAsUtf8InWords(OtherEncoding encoding, const std::string& registry_path) {
  return platform::kWindows ? PowerShellCommand(encoding, registry_path)
                            : IconvCommand(encoding, registry_path);
}

}  // namespace openvr_api
