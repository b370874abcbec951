#include "words/bin_folder_words.h"

#include <array>

#include "platform/platform.h"
#include "trace/text.h"

namespace openvr_api {
namespace {

// Whether a folder's name is name, as the system compares names: Windows ignores letter case.
bool NamedAs(std::string_view folder, std::string_view name) {
  return platform::kWindows ? SameButForCase(folder, name) : folder == name;
}

// Where a name in a path begins, and where it ends.
struct Name {
  std::size_t begin;
  std::size_t end;
};

// The last name in path[0, end), separators at its end skipped; begin == end without one.
Name LastName(std::string_view path, std::size_t end) {
  while (end > 0 && platform::IsPathSeparator(path[end - 1])) {
    --end;
  }
  std::size_t begin = end;
  while (begin > 0 && !platform::IsPathSeparator(path[begin - 1])) {
    --begin;
  }
  return {begin, end};
}

}  // namespace

std::optional<BinFolderPath> BinFolderPathOf(std::string_view path) {
  constexpr std::array<std::string_view, 4> kPlatformFolders = {"linux64", "linux32", "win64",
                                                                "win32"};
  Name last = LastName(path, path.size());
  const auto name = [path](Name in) { return path.substr(in.begin, in.end - in.begin); };
  BinFolderPath bin;
  for (const std::string_view platform_folder : kPlatformFolders) {
    if (NamedAs(name(last), platform_folder)) {
      last = LastName(path, last.begin);
      bin.platform_folder = true;
      break;
    }
  }
  if (!NamedAs(name(last), "bin")) {
    return std::nullopt;
  }
  // The folder above, without the separators between it and bin: none at a root ("/"), and a
  // drive ("C:") at a drive's root.
  const Name above = LastName(path, last.begin);
  if (above.begin == above.end || (platform::kWindows && name(above).ends_with(':'))) {
    return std::nullopt;
  }
  bin.runtime_folder = path.substr(0, above.end);
  if (!platform::IsAbsolutePath(bin.runtime_folder)) {
    return std::nullopt;
  }
  return bin;
}

std::string BinFolderInWords(const std::string& path, const BinFolderPath& bin, PathSource source) {
  return Words(
      "if ", Quoted{path},
      bin.platform_folder
          ? " is a platform folder in the runtime's bin folder, it is two levels too deep: "
          : " is the runtime's bin folder, it is one level too deep: ",
      source == PathSource::kOverride ? "VR_OVERRIDE must name the runtime's own folder"
                                      : "a runtime registers its own folder",
      ", the one that holds bin, ", Quoted{bin.runtime_folder});
}

}  // namespace openvr_api
