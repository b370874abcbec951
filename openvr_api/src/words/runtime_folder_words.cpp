#include "words/runtime_folder_words.h"

#include <array>

#include "trace/kept_quotes.h"
#include "trace/text.h"

namespace openvr_api {
namespace {

// Whether a path looks written for Windows, even with a control character where a backslash was:
// a drive letter, or backslashes.
bool LooksLikeAWindowsPath(std::string_view path) {
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return drive || path.find('\\') != std::string_view::npos;
}

// The first reference to an environment variable in path, as the platform's shells write one:
// %NAME% on Windows, within one name of the path; $NAME or ${NAME} on Linux. Empty without one.
std::string_view VariableIn(std::string_view path) {
  constexpr auto npos = std::string_view::npos;
  if constexpr (platform::kWindows) {
    for (std::size_t start = path.find('%'); start != npos; start = path.find('%', start + 1)) {
      const std::size_t end = path.find_first_of("%\\/", start + 1);
      if (end != npos && end > start + 1 && path[end] == '%') {
        return path.substr(start, end + 1 - start);
      }
    }
  } else {
    constexpr std::string_view kNameCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_0123456789";
    for (std::size_t start = path.find('$'); start != npos; start = path.find('$', start + 1)) {
      const std::string_view rest = path.substr(start + 1);
      if (const std::size_t end = rest.find('}'); rest.starts_with('{') && end != npos && end > 1) {
        return path.substr(start, end + 2);
      }
      // A name begins with a letter or an underscore.
      if (!rest.empty() && kNameCharacters.find(rest.front()) != npos &&
          (rest.front() < '0' || rest.front() > '9')) {
        const std::size_t end = rest.find_first_not_of(kNameCharacters);
        return path.substr(start, end == npos ? npos : end + 1);
      }
    }
  }
  return "";
}

// Why a variable in a path was not replaced by its value, in words that follow a refusal.
std::string NotExpanded(std::string_view variable, PathSource source) {
  return Words(Escaped{variable}, " is not expanded, as nothing expands environment variables in ",
               source == PathSource::kOverride ? "VR_OVERRIDE" : "the registry",
               ": write the folder itself");
}

// Why a path that is not absolute was written so, when the path shows it.
std::string WhyNotAbsolute(std::string_view path, PathSource source) {
  if (path.starts_with('~')) {
    return "~ is not expanded here: write the home folder's full path";
  }
  if (std::string quotes =
          KeptQuotes(path, source == PathSource::kOverride
                               ? std::optional(CmdSet{"VR_OVERRIDE", "C:\\vr\\runtime"})
                               : std::nullopt);
      !quotes.empty()) {
    return quotes;
  }
  if (!platform::kWindows && LooksLikeAWindowsPath(path)) {
    return "it is a Windows path, which this system cannot use: name the runtime's folder on "
           "this system";
  }
  if (const std::string_view variable = VariableIn(path); !variable.empty()) {
    return NotExpanded(variable, source);
  }
  return "it would depend on the working directory";
}

// Why a path with spaces at its ends is refused, and whether it would do without them; nullopt
// without such spaces.
std::optional<std::string> SpacesAtTheEnds(const std::string& path) {
  const bool leading = path.front() == ' ';
  const bool trailing = path.back() == ' ';
  if (!leading && !trailing) {
    return std::nullopt;
  }
  const std::size_t first = path.find_first_not_of(' ');
  const std::string trimmed =
      first == std::string::npos ? "" : path.substr(first, path.find_last_not_of(' ') + 1 - first);
  return Words(leading && trailing ? "begins and ends with a space"
               : leading           ? "begins with a space"
                                   : "ends with a space",
               ", so it is refused: without spaces at its ends it would be ", Quoted{trimmed},
               platform::IsAbsolutePath(trimmed) && platform::IsDirectory(trimmed)
                   ? ", an existing folder: remove the spaces"
                   : ", which is no existing folder either");
}

// The JSON escape that puts a control character into a string, where a Windows path with single
// backslashes has one: "C:\runtime" holds a carriage return. Empty without one.
std::string_view EscapeInPath(std::string_view path) {
  constexpr std::string_view kControls = "\b\f\n\r\t";
  constexpr std::array<std::string_view, 5> kEscapes{"\\b is a backspace", "\\f is a form feed",
                                                     "\\n is a line feed",
                                                     "\\r is a carriage return", "\\t is a tab"};
  const std::size_t control = path.find_first_of(kControls);
  return control == std::string_view::npos ? "" : kEscapes.at(kControls.find(path[control]));
}

// Why the system found no folder at path, and what mends it.
std::string NotFound(const std::string& path, const platform::PathType& found, PathSource source) {
  std::string missing = "is not an existing directory: " + ErrorOnTheWayInWords(path, found.error);
  if (const std::string_view variable = VariableIn(path); !variable.empty()) {
    Append(missing, Words("; ", NotExpanded(variable, source)));
  } else if (found.missing && source == PathSource::kRegistry) {
    Append(missing,
           "; the runtime may have moved or been uninstalled since it registered: register it "
           "again, or name its folder with VR_OVERRIDE=<folder>");
  } else if (found.missing && source == PathSource::kOverride) {
    Append(missing,
           "; VR_OVERRIDE must name the runtime's folder: correct it, or unset it so "
           "that the registry is read");
  }
  return missing;
}

std::string ReasonInWords(const std::string& path, const RuntimeFolderRefusal& refusal,
                          PathSource source) {
  using Kind = RuntimeFolderRefusal::Kind;
  switch (refusal.kind) {
    case Kind::kEmpty:
      return "is empty, so it is refused";
    case Kind::kLineBreak:
      return Words("holds a line break at byte ", refusal.position,
                   ", so it is refused: the answer must be one line");
    case Kind::kNul:
      return Words("holds a NUL character at byte ", refusal.position, ", so it is refused");
    case Kind::kNotAbsolute:
      return SpacesAtTheEnds(path).value_or(
          Words("is not an absolute path, so it is refused: ", WhyNotAbsolute(path, source)));
    case Kind::kTrimmedBySystem:
      return Words(path.back() == ' ' ? "ends in a space" : "ends in a dot",
                   ", so it is refused: Windows would find the folder without it, but open "
                   "nothing under the path as written",
                   source == PathSource::kOverride && path.back() == ' '
                       ? " (in cmd, set VR_OVERRIDE=C:\\vr\\runtime & program keeps the space "
                         "before &)"
                       : "");
    case Kind::kNotADirectory:
      return Words("is ", FileTypeInWords(refusal.type), ", not a directory, so it is refused");
    case Kind::kNotFound:
      break;
  }
  return SpacesAtTheEnds(path).value_or(NotFound(path, refusal.found, source));
}

}  // namespace

std::string ErrorOnTheWayInWords(const std::string& path, platform::SystemError error) {
  if (const std::optional<std::string> folder = platform::UnsearchableFolderOnTheWay(path, error)) {
    return Words(error, ": this user may not search the folder ", Quoted{*folder},
                 " (no x permission)");
  }
  return Words(error);
}

std::string RuntimeFolderRefusalInWords(const std::string& path,
                                        const RuntimeFolderRefusal& refusal, PathSource source) {
  std::string words = ReasonInWords(path, refusal, source);
  // JSON text holds a control character in a string only through an escape, which a Windows
  // path with single backslashes makes.
  if (const std::string_view escape = EscapeInPath(path);
      source != PathSource::kOverride && !escape.empty() && LooksLikeAWindowsPath(path)) {
    Append(words, Words("; in JSON, ", escape,
                        ": a Windows path needs \\\\ between its folders, as in "
                        "C:\\\\vr\\\\runtime"));
  }
  return words;
}

}  // namespace openvr_api
