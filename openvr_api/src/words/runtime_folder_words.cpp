#include "words/runtime_folder_words.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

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

// The deepest part of an absolute path that exists, and the first that does not; existing is
// empty when not even the path's root exists (a drive that is not there), missing when every part
// does. Looks at each part, from the root down.
struct FirstMissingPart {
  std::string existing;
  std::string missing;
};

FirstMissingPart FirstMissingPartOf(const std::string& path) {
  const auto separator_at = [&path](std::size_t at) {
    return at < path.size() && platform::IsPathSeparator(path[at]);
  };
  std::size_t end = 0;
  while (end < path.size() && !separator_at(end)) {
    ++end;
  }
  FirstMissingPart parts;
  for (std::string part = path.substr(0, end + 1);; part = path.substr(0, end)) {
    if (!platform::TypeOfPath(part).type) {
      parts.missing = std::move(part);
      return parts;
    }
    parts.existing = std::move(part);
    while (separator_at(end)) {
      ++end;
    }
    if (end >= path.size()) {
      return parts;
    }
    while (end < path.size() && !separator_at(end)) {
      ++end;
    }
  }
}

// Whether a folder is where Linux systems mount removable drives, one folder for each drive:
// /media and /mnt, /media/<user> and /run/media/<user>.
bool HoldsRemovableDrives(std::string_view folder) {
  const auto one_below = [folder](std::string_view above) {
    return folder.starts_with(above) && folder.size() > above.size() &&
           folder.find('/', above.size()) == std::string_view::npos;
  };
  return folder == "/media" || folder == "/mnt" || one_below("/media/") || one_below("/run/media/");
}

// Whether the deepest existing folder of a missing path says that a drive is not mounted: it
// holds the drives' own folders, or it is one of those, left empty while its drive is away.
bool DriveNotMounted(const std::string& existing) {
  const std::size_t separator = existing.rfind('/');
  return HoldsRemovableDrives(existing) ||
         (separator != std::string::npos &&
          HoldsRemovableDrives(std::string_view(existing).substr(0, separator)) &&
          platform::FolderNames(existing).empty());
}

// How a container names this machine's root: a path below it exists only inside the container.
constexpr std::string_view kContainersHost = "/run/host";

// The path without the container's view of this machine before it, when it names an existing
// folder outside one; "" otherwise.
std::string OutsideTheContainer(const std::string& path) {
  if (platform::kWindows || !path.starts_with(Words(kContainersHost, "/")) ||
      platform::TypeOfPath(std::string(kContainersHost)).type) {
    return "";
  }
  const std::string outside = path.substr(kContainersHost.size());
  return platform::IsDirectory(outside) ? outside : "";
}

// The path with the other spelling of the home folders' parent, /home for /var/home and the other
// way round, when it names an existing folder; "" otherwise. Image-based systems make /home a link
// to /var/home, and inside some sandboxes only one of the two exists.
std::string UnderTheOtherHome(const std::string& path) {
  constexpr std::string_view kHome = "/home/";
  constexpr std::string_view kVarHome = "/var/home/";
  const bool home = path.starts_with(kHome);
  if (!home && !path.starts_with(kVarHome)) {
    return "";
  }
  const std::string other = Words(home ? kVarHome : kHome,
                                  std::string_view(path).substr((home ? kHome : kVarHome).size()));
  return platform::IsDirectory(other) ? other : "";
}

// The last name in a path that does not end with a separator.
std::string_view LastNameOf(std::string_view path) {
  std::size_t begin = path.size();
  while (begin > 0 && !platform::IsPathSeparator(path[begin - 1])) {
    --begin;
  }
  return path.substr(begin);
}

// A name in folder that differs from name only in the letter case of ASCII letters, as in a path
// to a folder copied from Windows; "" when there is none.
std::string NameInOtherCase(const std::string& folder, std::string_view name) {
  for (std::string& found : platform::FolderNames(folder)) {
    if (found != name && SameButForCase(found, name)) {
      return std::move(found);
    }
  }
  return "";
}

// The system's words for an error met on the way to path, and, when the system can tell, the
// first folder on the way that this user may not search.
std::string ErrorOnTheWayInWords(const std::string& path, platform::SystemError error) {
  if (const std::optional<std::string> folder = platform::UnsearchableFolderOnTheWay(path, error)) {
    return SearchDeniedInWords(error, *folder);
  }
  return Words(error);
}

// What mends a path that names a drive or share not there: naming the folder where it is now.
std::string_view WhereItIsNow(PathSource source) {
  return source == PathSource::kOverride
             ? "correct VR_OVERRIDE, or unset it so that the registry is read"
             : "register the runtime again where it is now, or name its folder with "
               "VR_OVERRIDE=<folder>";
}

// Why the system found nothing at path, where the path gave out, and what mends it. A network
// path is not looked at again: each look may wait for a timeout.
std::string NotFound(const std::string& path, const platform::PathType& found, PathSource source) {
  std::string missing = "is not an existing directory: " + ErrorOnTheWayInWords(path, found.error);
  if (const std::string_view variable = VariableIn(path); !variable.empty()) {
    return Words(missing, "; ", NotExpanded(variable, source));
  }
  if (platform::OnANetwork(path, found.error)) {
    return source == PathSource::kLaterEntry
               ? missing
               : Words(missing, "; the share may not be connected: connect it, or ",
                       WhereItIsNow(source));
  }
  if (!found.missing) {
    return missing;
  }
  if (const std::string outside = OutsideTheContainer(path); !outside.empty()) {
    return Words(missing, "; ", kContainersHost,
                 " is how a container sees this machine, and outside one it does not exist: "
                 "without it the path is ",
                 Quoted{outside},
                 ", an existing folder: register that path, or name it with "
                 "VR_OVERRIDE=<folder>");
  }
  const FirstMissingPart parts = FirstMissingPartOf(path);
  if (!parts.missing.empty()) {
    Append(missing,
           parts.existing.empty()
               ? Words(": the drive ", Quoted{parts.missing}, " does not exist")
               : Words(": ", Quoted{parts.existing}, " exists, but not ", Quoted{parts.missing}));
  }
  if (source == PathSource::kLaterEntry) {
    return missing;
  }
  if (const std::string other = platform::kWindows ? "" : UnderTheOtherHome(path); !other.empty()) {
    return Words(missing, "; the same path below ",
                 other.starts_with("/var/") ? "/var/home" : "/home", ", ", Quoted{other},
                 ", exists: where /home is a link to /var/home, as on image-based systems, both "
                 "name the same folders, but here only that one exists: ",
                 source == PathSource::kRegistry
                     ? "register that path, or name it with VR_OVERRIDE=<folder>"
                     : "set VR_OVERRIDE to that path");
  }
  // Windows' drives take a name in other letter case for the same one.
  if (const std::string other_case =
          platform::kWindows || parts.existing.empty() || parts.missing.empty()
              ? ""
              : NameInOtherCase(parts.existing, LastNameOf(parts.missing));
      !other_case.empty()) {
    return Words(missing, "; ", Quoted{platform::PathBelow(parts.existing, Words("/", other_case))},
                 " exists, whose name differs only in letter case, which Linux tells apart: ",
                 source == PathSource::kRegistry
                     ? Words("rename it ", Quoted{LastNameOf(parts.missing)},
                             ", or correct the letter case in the registry")
                     : "correct the letter case in VR_OVERRIDE");
  }
  if (!parts.missing.empty() &&
      (platform::kWindows ? parts.existing.empty() : DriveNotMounted(parts.existing))) {
    return Words(missing, "; the drive may not be mounted: mount it, or ", WhereItIsNow(source));
  }
  return Words(missing, source == PathSource::kRegistry
                            ? "; the runtime may have moved or been uninstalled since it "
                              "registered: register it again, or name its folder with "
                              "VR_OVERRIDE=<folder>"
                            : "; VR_OVERRIDE must name the runtime's folder: correct it, or unset "
                              "it so that the registry is read");
}

std::string ReasonInWords(const std::string& path, const RuntimeFolderRefusal& refusal,
                          PathSource source) {
  using Kind = RuntimeFolderRefusal::Kind;
  // Spaces at the ends explain a relative or missing path before anything else does.
  if (refusal.kind == Kind::kNotAbsolute || refusal.kind == Kind::kNotFound) {
    if (std::optional<std::string> spaces = SpacesAtTheEnds(path)) {
      return std::move(*spaces);
    }
  }
  switch (refusal.kind) {
    case Kind::kEmpty:
      return "is empty, so it is refused";
    case Kind::kLineBreak:
      return Words("holds a line break at byte ", refusal.position,
                   ", so it is refused: the answer must be one line");
    case Kind::kNul:
      return Words("holds a NUL character at byte ", refusal.position, ", so it is refused");
    case Kind::kNotAbsolute:
      return Words("is not an absolute path, so it is refused: ", WhyNotAbsolute(path, source));
    case Kind::kTrimmedBySystem:
      return Words(path.back() == ' ' ? "ends in a space" : "ends in a dot",
                   ", so it is refused: Windows would find the folder without it, but open "
                   "nothing under the path as written",
                   source == PathSource::kOverride && path.back() == ' '
                       ? " (in cmd, set VR_OVERRIDE=C:\\vr\\runtime & program keeps the space "
                         "before &)"
                       : "");
    case Kind::kNotADirectory:
      return Words("is ", FileTypeInWords(*refusal.found.type),
                   ", not a directory, so it is refused");
    case Kind::kNotFound:
      break;
  }
  return NotFound(path, refusal.found, source);
}

}  // namespace

std::string SearchDeniedInWords(platform::SystemError error, const std::string& folder) {
  return Words(error, ": this user may not search the folder ", Quoted{folder},
               " (no x permission)");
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

std::string RefusedRuntimePathInWords(const std::string& path, const RuntimeFolderRefusal& refusal,
                                      PathSource source) {
  std::string words = "the runtime path ";
  if (!path.empty()) {
    Append(words, Quoted{path});
    Append(words, " ");
  }
  Append(words, RuntimeFolderRefusalInWords(path, refusal, source));
  return words;
}

// The runtime's folder is the runtime's own business, unlike the registry: on a drive mounted for
// every user to write, it is still used.
std::string_view OthersMayChangeRuntimeFolderInWords() {
  return "the runtime folder may be changed by any user; it is used all the same, as it is the "
         "runtime's own, but anybody may change what the runtime runs";
}

}  // namespace openvr_api
