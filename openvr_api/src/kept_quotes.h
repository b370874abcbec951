// Quotes that a value kept where a shell would have taken them away: cmd's set NAME="..." keeps
// them, and so does a file of variables read as it is written.
#ifndef OPENVR_API_KEPT_QUOTES_H
#define OPENVR_API_KEPT_QUOTES_H

#include <string>
#include <string_view>

namespace openvr_api {

// The quotes at the start of value, in words that follow "so it is refused: " or "so it is
// ignored: "; empty without them. set_without_quotes, when not empty, is how cmd sets the value
// without them, named when quotes wrap the value.
std::string KeptQuotes(std::string_view value, std::string_view set_without_quotes = {});

}  // namespace openvr_api

#endif  // OPENVR_API_KEPT_QUOTES_H
