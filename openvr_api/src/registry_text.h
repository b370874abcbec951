// Why the text of a registry file is not JSON, in words for a person who edits it by hand.
#ifndef OPENVR_API_REGISTRY_TEXT_H
#define OPENVR_API_REGISTRY_TEXT_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace openvr_api {

// Where the text's first NUL byte is, and that JSON holds none, or nullopt without one. The JSON
// parser takes a NUL for the end of the text, so it must be looked for first.
std::optional<std::string> NulByteError(std::string_view text);

// The JSON parser's complaint about text, "line 3, column 7: <reason>", given the 1-based offset
// of the last byte it read. A text that is not UTF-8 is said to be so, with where its first bad
// byte is; otherwise the likely cause goes beside the reason when the text around that byte
// shows one: a comment, a comma before ']' or '}', a comma missing between two entries, a
// single backslash.
std::string ParseErrorInWords(std::string_view text, std::size_t position,
                              std::string_view parser_message);

}  // namespace openvr_api

#endif  // OPENVR_API_REGISTRY_TEXT_H
