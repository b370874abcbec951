/*
 * Builds the trace lines about the registry as a file: its path, why reading it failed according
 * to the FileRead result, and why it is not trusted, using the exposure wording from trust_words.
 * Each function returns a finished sentence and writes nothing to the trace itself.
 */
#include "words/registry_file_words.h"

#include <optional>

#include "answer/registry.h"
#include "trace/text.h"
#include "words/runtime_folder_words.h"
#include "words/trust_words.h"

namespace openvr_api {

std::string RegistryFileInWords(const std::string& path) {
  return Words("registry file: ", Quoted{path});
}

std::string UnreadRegistryInWords(const platform::FileRead& file, const std::string& path) {
  using Result = platform::FileRead::Result;
  switch (file.result) {
    case Result::kMissing:
      // A missing path may still be a dangling symbolic link. LinkTarget is asked for the link's
      // target, and the link is named only when it gives one.
      if (const std::optional<std::string> target = platform::LinkTarget(path)) {
        return Words("the registry file is a symbolic link to ", Quoted{*target},
                     ", which does not exist: ", file.error);
      }
      return Words("the registry file does not exist: ", file.error);
    case Result::kNotRegular:
      return Words("the registry file is ", FileTypeInWords(file.type), ", not a regular file");
    case Result::kUnreadable:
      // Without failed_at, the walk went through every folder on the way: the file itself failed.
      if (file.search_denied) {
        return Words("the registry file cannot be read: ",
                     SearchDeniedInWords(file.error, file.failed_at));
      }
      if (file.failed_at.empty()) {
        return Words("the registry file cannot be read: ", file.error);
      }
      return Words("the registry file cannot be read: ", file.error, ", at ",
                   Quoted{file.failed_at}, " on its path");
    case Result::kTooLarge:
      return Words("the registry file holds ", file.size, " bytes, more than the limit of ",
                   kMaxRegistrySize, " (1 MiB), so it is not read");
    case Result::kUntrusted:
    // Untrusted and read files get no reason here: both leave the switch and yield an empty
    // string, since the header limits callers to other results.
    case Result::kRead:
      break;
  }
  return "";
}

std::string UntrustedRegistryInWords(const platform::Exposure& exposure) {
  return Words("the registry file is not trusted: ", ExposureInWords(exposure));
}

}  // namespace openvr_api
