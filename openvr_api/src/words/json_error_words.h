// Why the text of a registry file is not JSON, in words for a person who edits it by hand.
#ifndef OPENVR_API_JSON_ERROR_WORDS_H
#define OPENVR_API_JSON_ERROR_WORDS_H

#include <cstddef>
#include <string>
#include <string_view>

namespace openvr_api {

// "line 1, column 3 (offset 2): a NUL byte, which no JSON text holds", for the NUL byte at offset.
std::string NulByteInWords(std::string_view text, std::size_t offset);

// "line 3, column 7: <likely mistake> (<reason>)" for a text that the JSON parser refused once it
// had read position bytes of it (one more than there are at its end). A text that is not UTF-8
// is said to be so, with where its first bad byte is. Otherwise the mistake comes from the
// text's own bytes at and before that position, when they show one: a comment, a comma too many
// or missing, a colon missing, a single backslash, a tab or a line break in a string, text after
// the JSON value, or a text that ends before its value does. The parser's message gives only the
// reason.
std::string JsonErrorInWords(std::string_view text, std::size_t position,
                             std::string_view parser_message);

}  // namespace openvr_api

#endif  // OPENVR_API_JSON_ERROR_WORDS_H
