#include "answer/registry.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/platform.h"
#include "trace/text.h"

namespace openvr_api {
namespace {

using Json = nlohmann::json;

// Follows the parser's events and keeps only what decides the answer and explains it, without
// building a document: the top level's kind; the last "runtime" key's value kind, that array's
// first entries and what an earlier "runtime" key held; and a few top-level keys, for a file
// without "runtime". The whole text is still parsed, so that a file that is not JSON is never
// used.
class RegistryReader {
 public:
  // Each handler returns true to go on parsing.
  bool null() { return Scalar(JsonKind::kNull); }
  bool boolean(bool /*value*/) { return Scalar(JsonKind::kBoolean); }
  bool number_integer(Json::number_integer_t /*value*/) { return Scalar(JsonKind::kNumber); }
  bool number_unsigned(Json::number_unsigned_t /*value*/) { return Scalar(JsonKind::kNumber); }
  bool number_float(Json::number_float_t /*value*/, const Json::string_t& /*text*/) {
    return Scalar(JsonKind::kNumber);
  }
  bool string(Json::string_t& value) {
    if (std::string* const kept = WhereToKeep(JsonKind::kString)) {
      *kept = std::move(value);
    }
    return true;
  }
  bool binary(Json::binary_t& /*value*/) { return true; }  // never produced by JSON text
  bool start_object(std::size_t /*size*/) {
    WhereToKeep(JsonKind::kObject);
    ++depth_;
    return true;
  }
  bool key(Json::string_t& name) {
    if (depth_ == 1) {
      runtime_is_next_ = name == "runtime";
      if (!runtime_is_next_ && result_.close_key.empty() && IsMisspeltRuntime(name)) {
        result_.close_key = name;
      }
      if (result_.key_count < result_.keys.size()) {
        result_.keys[result_.key_count] = std::move(name);
      }
      ++result_.key_count;
    }
    return true;
  }
  bool end_object() {
    --depth_;
    return true;
  }
  bool start_array(std::size_t /*size*/) {
    if (depth_ == 1 && runtime_is_next_) {
      in_runtime_array_ = true;
    }
    WhereToKeep(JsonKind::kArray);
    ++depth_;
    return true;
  }
  bool end_array() {
    if (--depth_ == 1) {
      in_runtime_array_ = false;
    }
    return true;
  }
  bool parse_error(std::size_t position, const std::string& /*last_token*/,
                   const nlohmann::detail::exception& error) {
    result_.problem = RegistryProblem::kNotJson;
    result_.position = position;
    result_.parser_message = error.what();
    return false;
  }

  RegistryText Result() && {
    if (result_.problem != RegistryProblem::kNone) {
      // Not JSON: nothing else counts.
    } else if (result_.top != JsonKind::kObject) {
      result_.problem = RegistryProblem::kNotAnObject;
    } else if (!seen_runtime_) {
      result_.problem = RegistryProblem::kNoRuntimeKey;
    } else if (result_.runtime_kind != JsonKind::kArray) {
      result_.problem = RegistryProblem::kRuntimeNotArray;
    } else if (result_.entries.empty()) {
      result_.problem = RegistryProblem::kRuntimeEmpty;
    } else if (result_.entries.front().kind != JsonKind::kString) {
      result_.problem = RegistryProblem::kFirstNotString;
    }
    return std::move(result_);
  }

 private:
  bool Scalar(JsonKind kind) {
    WhereToKeep(kind);
    return true;
  }

  // Notes a value's kind where it matters; returns the string to keep the value in when it is a
  // string worth keeping, else null.
  std::string* WhereToKeep(JsonKind kind) {
    if (depth_ == 0) {
      result_.top = kind;
    } else if (depth_ == 1 && runtime_is_next_) {
      runtime_is_next_ = false;
      if (seen_runtime_ && result_.overridden_keys++ == 0) {
        result_.first_key = {result_.runtime_kind, result_.entries.empty()
                                                       ? std::nullopt
                                                       : std::optional(result_.entries.front())};
      }
      seen_runtime_ = true;
      result_.runtime_kind = kind;
      result_.runtime_string.clear();
      result_.entries.clear();
      result_.entry_count = 0;
      return &result_.runtime_string;
    } else if (depth_ == 2 && in_runtime_array_ &&
               result_.entry_count++ < RegistryText::kKeptEntries) {
      result_.entries.push_back({kind});
      return &result_.entries.back().path;
    }
    return nullptr;
  }

  // Whether name is "runtime" but for ASCII case, or for one letter added, missing or changed,
  // or two neighbouring letters swapped.
  static bool IsMisspeltRuntime(std::string_view name) {
    constexpr std::string_view kRuntime = "runtime";
    if (name.size() + 1 < kRuntime.size() || name.size() > kRuntime.size() + 1) {
      return false;
    }
    const std::string lower = AsciiLowerCase(name);
    const std::string_view s = lower;
    std::size_t i = 0;
    while (i < s.size() && i < kRuntime.size() && s[i] == kRuntime[i]) {
      ++i;
    }
    const auto same_after = [&](std::size_t in_s, std::size_t in_runtime) {
      return s.substr(std::min(in_s, s.size())) ==
             kRuntime.substr(std::min(in_runtime, kRuntime.size()));
    };
    return same_after(i, i) || same_after(i + 1, i + 1) || same_after(i + 1, i) ||
           same_after(i, i + 1) ||
           (i + 1 < s.size() && i + 1 < kRuntime.size() && s[i] == kRuntime[i + 1] &&
            s[i + 1] == kRuntime[i] && same_after(i + 2, i + 2));
  }

  RegistryText result_;
  std::size_t depth_ = 0;
  bool runtime_is_next_ = false;
  bool in_runtime_array_ = false;
  bool seen_runtime_ = false;
};

// UTF-16 and UTF-32 by their byte-order mark, else by the zero bytes that such an encoding
// gives the first characters of a JSON text, which are ASCII; nullopt for neither.
std::optional<OtherEncoding> OtherUnicodeEncoding(std::string_view text) {
  using namespace std::string_view_literals;
  if (text.starts_with("\xff\xfe\0\0"sv) ||
      (text.size() >= 4 && text[0] != '\0' && text.substr(1, 3) == "\0\0\0"sv)) {
    return OtherEncoding::kUtf32LittleEndian;
  }
  if (text.starts_with("\0\0\xfe\xff"sv) ||
      (text.size() >= 4 && text.substr(0, 3) == "\0\0\0"sv && text[3] != '\0')) {
    return OtherEncoding::kUtf32BigEndian;
  }
  if (text.starts_with("\xff\xfe"sv) || (text.size() >= 2 && text[0] != '\0' && text[1] == '\0')) {
    return OtherEncoding::kUtf16LittleEndian;
  }
  if (text.starts_with("\xfe\xff"sv) || (text.size() >= 2 && text[0] == '\0' && text[1] != '\0')) {
    return OtherEncoding::kUtf16BigEndian;
  }
  return std::nullopt;
}

// The registry's folder inside the configuration folder, and its name.
constexpr std::string_view kFolderName = "openvr";
constexpr std::string_view kFileName = "openvrpaths.vrpath";

}  // namespace

std::string RegistryPath(std::string_view user_config_folder) {
  const std::string separator(1, platform::kPathSeparator);
  return platform::PathBelow(user_config_folder,
                             Words(separator, kFolderName, separator, kFileName));
}

// PathBelow leaves one separator between the configuration folder and the rest, which is kept:
// the folder's own, when it ends with one (a slash, on Windows).
std::optional<std::string> ConfigFolderOf(std::string_view registry_path) {
  const std::string rest = RegistryPath("").substr(1);
  if (!registry_path.ends_with(rest)) {
    return std::nullopt;
  }
  const std::size_t folder_end = registry_path.size() - rest.size();
  if (folder_end == 0 || !platform::IsPathSeparator(registry_path[folder_end - 1])) {
    return std::nullopt;
  }
  return std::string(registry_path.substr(0, folder_end));
}

std::string RegistryFolder(std::string_view registry_path) {
  return std::string(registry_path.substr(0, registry_path.rfind(platform::kPathSeparator)));
}

// The JSON parser takes a NUL for the end of the text, so it is looked for first. Each branch
// returns its own value, which becomes the caller's without a move.
RegistryText ParseRegistry(std::string_view text) {
  if (text.empty()) {
    return {.problem = RegistryProblem::kEmpty};
  }
  if (const std::optional<OtherEncoding> encoding = OtherUnicodeEncoding(text)) {
    return {.problem = RegistryProblem::kOtherEncoding, .encoding = *encoding};
  }
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    return {.problem = RegistryProblem::kNulByte, .position = nul};
  }
  RegistryReader reader;
  Json::sax_parse(text, &reader, Json::input_format_t::json, /*strict=*/true,
                  /*ignore_comments=*/false);
  return std::move(reader).Result();
}

}  // namespace openvr_api
