/*
 * Builds the trace's sentences about the configuration folder: why a variable was passed over,
 * where a found folder came from and whose sandbox it belongs to, and why no folder was found.
 * Each fallback source maps to a fixed phrase. A relative value gets a KeptQuotes note, which on
 * Windows adds a cmd set example that uses the variable's name and a <folder> placeholder.
 */
#include "words/config_folder_words.h"

#include "trace/kept_quotes.h"
#include "trace/text.h"

namespace openvr_api {
namespace {

std::string_view FallbackSourceInWords(platform::FallbackSource source) {
  switch (source) {
    case platform::FallbackSource::kPasswordDatabase:
      return "the home folder in the password database";
    case platform::FallbackSource::kLocalApplicationData:
      // kLocalApplicationData, and any value outside the enumeration, share the phrase after the
      // switch.
      break;
  }
  return "the known folder for local application data";
}

}  // namespace

std::string PassedOverInWords(const PassedOverVariable& variable) {
  switch (variable.why) {
    case PassedOverVariable::Why::kUnset:
      return Words(variable.name, " is not set");
    case PassedOverVariable::Why::kEmpty:
      return Words(variable.name, " is set but empty, so it is ignored");
    case PassedOverVariable::Why::kRelative:
      break;
  }
  // For a relative value wrapped in quotes on Windows, the note ends with (in cmd, set
  // "NAME=<folder>" keeps no quotes), with the variable's own name in place of NAME.
  const std::string quotes = KeptQuotes(
      variable.value,
      platform::kWindows ? std::optional(CmdSet{variable.name, "<folder>"}) : std::nullopt);
  // The ": " separator is added only when KeptQuotes returned words, so an unquoted relative value
  // ends at "so it is ignored".
  return Words(variable.name, " is ", Quoted{variable.value},
               ", not an absolute path, so it is ignored", quotes.empty() ? "" : ": ", quotes);
}

std::string_view ConfigFolderSourceInWords(const ConfigFolder& folder) {
  if (folder.variable != nullptr) {
    // A named variable wins over the fallback; with neither, the source is an empty string.
    return folder.variable;
  }
  return folder.fallback ? FallbackSourceInWords(folder.fallback->source) : "";
}

std::string ConfigFolderInWords(const ConfigFolder& folder, const Sandbox& sandbox) {
  // A folder with no path is shown as an empty quoted string.
  const std::string_view path = folder.path ? std::string_view(*folder.path) : "";
  std::string words = Words("configuration folder: ", Quoted{path}, " (from ",
                            ConfigFolderSourceInWords(folder), ")");
  // Outside a sandbox the line ends at the closing parenthesis; inside one, the application is
  // escaped but shown without quotes.
  if (sandbox.kind != Sandbox::Kind::kNone) {
    Append(words, ": the sandbox's own, of the ");
    Append(words, SandboxInWords(sandbox.kind));
    Append(words, " ");
    Append(words, Escaped{sandbox.application});
  }
  return words;
}

std::string NoConfigFolderInWords(const platform::FallbackFolder& fallback) {
  // An error code of 0 means there is no system error to report, so the line names only the
  // unknown source.
  if (!fallback.base && fallback.error.code == 0) {
    return Words("no configuration folder: ", FallbackSourceInWords(fallback.source),
                 " is unknown");
  }
  if (!fallback.base) {
    return Words("no configuration folder: ", FallbackSourceInWords(fallback.source),
                 " is unknown: ", fallback.error);
  }
  // With a base present, these words take it that the base was refused for not being an absolute
  // path.
  return Words("no configuration folder: ", FallbackSourceInWords(fallback.source), " is ",
               Quoted{*fallback.base}, ", not an absolute path");
}

}  // namespace openvr_api
