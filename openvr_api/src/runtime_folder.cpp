#include "runtime_folder.h"

#include <array>

#include "kept_quotes.h"
#include "text.h"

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

std::optional<std::string> ReasonToRefuse(const std::string& path, PathSource source) {
  if (path.empty()) {
    return "is empty, so it is refused";
  }
  // The answer is one line: a line break would make it two, or, at the end, be cut off by the
  // shell's $(...) and name another folder.
  if (const std::size_t line_break = path.find_first_of("\n\r"); line_break != std::string::npos) {
    return Words("holds a line break at byte ", line_break,
                 ", so it is refused: the answer must be one line");
  }
  // A NUL inside the path would silently cut it short for every C caller.
  if (const std::size_t nul = path.find('\0'); nul != std::string::npos) {
    return Words("holds a NUL character at byte ", nul, ", so it is refused");
  }
  if (!platform::IsAbsolutePath(path)) {
    return SpacesAtTheEnds(path).value_or(
        Words("is not an absolute path, so it is refused: ", WhyNotAbsolute(path, source)));
  }
  // Windows finds such a folder without the last characters, but every path below it keeps
  // them, so nothing in the runtime could be opened.
  if (platform::SystemTrimsPath(path)) {
    return Words(path.back() == ' ' ? "ends in a space" : "ends in a dot",
                 ", so it is refused: Windows would find the folder without it, but open nothing "
                 "under the path as written",
                 source == PathSource::kOverride && path.back() == ' '
                     ? " (in cmd, set VR_OVERRIDE=C:\\vr\\runtime & program keeps the space "
                       "before &)"
                     : "");
  }
  const platform::PathType found = platform::TypeOfPath(path);
  if (found.type == platform::FileType::kDirectory) {
    return std::nullopt;
  }
  if (found.type) {
    return Words("is ", FileTypeInWords(*found.type), ", not a directory, so it is refused");
  }
  if (std::optional<std::string> spaces = SpacesAtTheEnds(path)) {
    return spaces;
  }
  std::string missing =
      "is not an existing directory: " + platform::SystemErrorAt(path, found.error);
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

}  // namespace

std::string_view FileTypeInWords(platform::FileType type) {
  using platform::FileType;
  switch (type) {
    case FileType::kRegularFile:
      return "a regular file";
    case FileType::kDirectory:
      return "a directory";
    case FileType::kNamedPipe:
      return "a named pipe";
    case FileType::kCharacterDevice:
      return "a character device";
    case FileType::kBlockDevice:
      return "a block device";
    case FileType::kSocket:
      return "a socket";
    case FileType::kOther:
      break;
  }
  return "an unknown kind of file";
}

std::optional<std::string> WhyNotARuntimeFolder(const std::string& path, PathSource source) {
  std::optional<std::string> refusal = ReasonToRefuse(path, source);
  // JSON text holds a control character in a string only through an escape, which a Windows
  // path with single backslashes makes.
  if (const std::string_view escape = EscapeInPath(path);
      refusal && source != PathSource::kOverride && !escape.empty() &&
      LooksLikeAWindowsPath(path)) {
    Append(*refusal, Words("; in JSON, ", escape,
                           ": a Windows path needs \\\\ between its folders, as in "
                           "C:\\\\vr\\\\runtime"));
  }
  return refusal;
}

}  // namespace openvr_api
