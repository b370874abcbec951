/*
 * Turns the quotes at the start of a value into words for a refusal or an ignore message. A value
 * with no leading quote gets an empty string. A lone or unmatched opening quote gets a short note.
 * A value wrapped in matching quotes gets a longer note, with a cmd set hint when one is given.
 */
#include "trace/kept_quotes.h"

#include "trace/text.h"

namespace openvr_api {

std::string KeptQuotes(std::string_view value, std::optional<CmdSet> cmd_set) {
  if (!value.starts_with('"') && !value.starts_with('\'')) {
    return "";
  }
  // A value of just one quote character, or one such as "abc' whose ends differ, counts as an
  // unmatched opening quote.
  if (value.size() < 2 || value.back() != value.front()) {
    return "it begins with a quote, which is part of the value: remove it";
  }
  return Words(
      "it is wrapped in quotes, which are part of the value: remove them",
      cmd_set ? Words(" (in cmd, set \"", cmd_set->name, "=", cmd_set->value, "\" keeps no quotes)")
              : "");
}

}  // namespace openvr_api
