// Quotes that a value kept where a shell would have taken them away: cmd's set NAME="..." keeps
// them, and so does a file of variables read as it is written.
#ifndef OPENVR_API_KEPT_QUOTES_H
#define OPENVR_API_KEPT_QUOTES_H

#include <optional>
#include <string>
#include <string_view>

namespace openvr_api {

// A variable as cmd's set "NAME=value" sets it, without quotes in its value.
struct CmdSet {
  std::string_view name;
  std::string_view value;
};

// The quotes at the start of value, in words that follow "so it is refused: " or "so it is
// ignored: "; empty without them. When quotes wrap the value, the words show how cmd_set sets it
// without them, if given.
std::string KeptQuotes(std::string_view value, std::optional<CmdSet> cmd_set);

}  // namespace openvr_api

#endif  // OPENVR_API_KEPT_QUOTES_H
