#include "runtime_folder.h"

#include <cstdint>

namespace openvr_api {
namespace {

using platform::FileType;

// Why a path that is not absolute was written so, when the path shows it.
std::string_view WhyNotAbsolute(std::string_view path, PathSource source) {
  if (path.starts_with('~')) {
    return "~ is not expanded here: write the home folder's full path";
  }
  if (path.starts_with('"') || path.starts_with('\'')) {
    if (path.size() >= 2 && path.back() == path.front()) {
      return source == PathSource::kOverride
                 ? "it is wrapped in quotes, which are part of the value: remove them (in cmd, "
                   "set \"VR_OVERRIDE=C:\\vr\\runtime\" keeps no quotes)"
                 : "it is wrapped in quotes, which are part of the value: remove them";
    }
    return "it begins with a quote, which is part of the value: remove it";
  }
  if (platform::IsOtherSystemsPath(path)) {
    return "it is a Windows path, which this system cannot use: name the runtime's folder on "
           "this system";
  }
  return "it would depend on the working directory";
}

// The JSON escape that puts a control character into a string, where a Windows path with single
// backslashes has one: "C:\runtime" holds a carriage return.
std::optional<std::string_view> EscapeInPath(std::string_view path) {
  for (const char c : path) {
    switch (c) {
      case '\b':
        return "\\b is a backspace";
      case '\f':
        return "\\f is a form feed";
      case '\n':
        return "\\n is a line feed";
      case '\r':
        return "\\r is a carriage return";
      case '\t':
        return "\\t is a tab";
      default:
        break;
    }
  }
  return std::nullopt;
}

std::optional<std::string> Refusal(const std::string& path, PathSource source) {
  if (path.empty()) {
    return std::string("is empty, so it is refused");
  }
  // The answer is one line: a line break would make it two, or, at the end, be cut off by the
  // shell's $(...) and name another folder.
  if (const std::size_t line_break = path.find_first_of("\n\r"); line_break != std::string::npos) {
    std::string words = "holds a line break at byte ";
    Append(words, static_cast<std::uint64_t>(line_break));
    Append(words, ", so it is refused: the answer must be one line");
    return words;
  }
  // A NUL inside the path would silently cut it short for every C caller.
  if (const std::size_t nul = path.find('\0'); nul != std::string::npos) {
    std::string words = "holds a NUL character at byte ";
    Append(words, static_cast<std::uint64_t>(nul));
    Append(words, ", so it is refused");
    return words;
  }
  if (!platform::IsAbsolutePath(path)) {
    return "is not an absolute path, so it is refused: " +
           std::string(WhyNotAbsolute(path, source));
  }
  // Windows finds such a folder without the last characters, but every path below it keeps
  // them, so nothing in the runtime could be opened.
  if (platform::SystemTrimsPath(path)) {
    std::string words = path.back() == ' ' ? "ends in a space" : "ends in a dot";
    Append(words,
           ", so it is refused: Windows would find the folder without it, but open nothing under "
           "the path as written");
    if (source == PathSource::kOverride && path.back() == ' ') {
      Append(words,
             " (in cmd, set VR_OVERRIDE=C:\\vr\\runtime & program keeps the space before &)");
    }
    return words;
  }
  const platform::PathType found = platform::TypeOfPath(path);
  if (!found.type) {
    std::string words = "is not an existing directory: ";
    Append(words, found.error);
    return words;
  }
  if (*found.type != FileType::kDirectory) {
    return "is " + std::string(Describe(*found.type)) + ", not a directory, so it is refused";
  }
  return std::nullopt;
}

}  // namespace

std::string_view Describe(FileType type) {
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

std::optional<std::string> RuntimeFolderRefusal(const std::string& path, PathSource source) {
  std::optional<std::string> refusal = Refusal(path, source);
  if (!refusal || source != PathSource::kRegistry) {
    return refusal;
  }
  // JSON text cannot hold a control character in a string except through an escape.
  if (const std::optional<std::string_view> escape = EscapeInPath(path)) {
    Append(*refusal, "; in JSON, ");
    Append(*refusal, *escape);
    Append(*refusal, ": a Windows path needs \\\\ between its folders, as in C:\\\\vr\\\\runtime");
  }
  return refusal;
}

bool IsRuntimeFolder(const std::string& path, PathSource source, const Trace& trace) {
  const std::optional<std::string> refusal = RuntimeFolderRefusal(path, source);
  if (!refusal) {
    return true;
  }
  if (path.empty()) {
    trace.Line("the runtime path ", *refusal);
  } else {
    trace.Line("the runtime path ", Quoted{path}, " ", *refusal);
  }
  return false;
}

}  // namespace openvr_api
