#include "registry.h"

#include <array>
#include <nlohmann/json.hpp>
#include <optional>

#include "json_error_words.h"
#include "platform.h"
#include "trace.h"

namespace openvr_api {
namespace {

using Json = nlohmann::json;

// What a JSON value is, in words.
constexpr std::string_view kObject = "an object";
constexpr std::string_view kArray = "an array";
constexpr std::string_view kString = "a string";

// Follows the parser's events and keeps only what decides the answer and explains it, without
// building a document: the top level's kind; the last "runtime" key's value kind, that array's
// first entries and what an earlier "runtime" key held; and a few top-level keys, for a file
// without "runtime". The whole text is still parsed, so that a file that is not JSON is never
// used.
class RegistryReader {
 public:
  explicit RegistryReader(std::string_view text) : text_(text) {}

  // Each handler returns true to go on parsing.
  bool null() { return Scalar("null"); }
  bool boolean(bool /*value*/) { return Scalar("a boolean"); }
  bool number_integer(Json::number_integer_t /*value*/) { return Scalar("a number"); }
  bool number_unsigned(Json::number_unsigned_t /*value*/) { return Scalar("a number"); }
  bool number_float(Json::number_float_t /*value*/, const Json::string_t& /*text*/) {
    return Scalar("a number");
  }
  bool string(Json::string_t& value) {
    if (std::string* const kept = WhereToKeep(kString)) {
      *kept = std::move(value);
    }
    return true;
  }
  bool binary(Json::binary_t& /*value*/) { return true; }  // never produced by JSON text
  bool start_object(std::size_t /*size*/) {
    WhereToKeep(kObject);
    ++depth_;
    return true;
  }
  bool key(Json::string_t& name) {
    if (depth_ == 1) {
      runtime_is_next_ = name == "runtime";
      if (!runtime_is_next_ && close_key_.empty() && IsMisspeltRuntime(name)) {
        close_key_ = name;
      }
      if (key_count_ < keys_.size()) {
        keys_[key_count_] = std::move(name);
      }
      ++key_count_;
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
    WhereToKeep(kArray);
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
    json_error_ = JsonErrorInWords(text_, position, error.what());
    return false;
  }

  RegistryText Result() && {
    RegistryText result;
    if (json_error_) {
      result.problem = "the registry file is not valid JSON: " + *json_error_;
      result.invalid_json = true;
    } else if (top_ != kObject) {
      result.problem = Words("the registry file holds ", top_, ", not a JSON object");
    } else if (runtime_kind_.empty()) {
      result.problem = NoRuntimeKey();
    } else if (runtime_kind_ == kString) {
      result.problem =
          Words("the registry file's \"runtime\" is a string, not an array: write the ",
                "path in brackets, \"runtime\": [", Quoted{runtime_value_}, "]");
    } else if (runtime_kind_ != kArray) {
      result.problem =
          Words("the registry file's \"runtime\" is ", runtime_kind_, ", not an array");
    } else if (entries_.empty()) {
      result.problem = "the registry file's \"runtime\" array is empty";
    } else if (!entries_.front().IsPath()) {
      result.problem = Words("the first element of the registry file's \"runtime\" array is ",
                             entries_.front().kind, ", not a string");
    }
    if (overridden_keys_ > 0) {
      result.overridden = Words("the registry file has ", overridden_keys_ + 1,
                                " \"runtime\" keys, and only the last one counts: ",
                                overridden_keys_ == 1 ? "the earlier one, " : "the first one, ",
                                first_key_held_, ", is overridden");
    }
    result.entries = std::move(entries_);
    result.entry_count = entry_count_;
    return result;
  }

 private:
  bool Scalar(std::string_view kind) {
    WhereToKeep(kind);
    return true;
  }

  // Notes a value's kind where it matters; returns the string to keep the value in when it is a
  // string worth keeping, else null.
  std::string* WhereToKeep(std::string_view kind) {
    if (depth_ == 0) {
      top_ = kind;
    } else if (depth_ == 1 && runtime_is_next_) {
      runtime_is_next_ = false;
      if (!runtime_kind_.empty() && overridden_keys_++ == 0) {
        first_key_held_ = WhatTheKeyHeld();
      }
      runtime_kind_ = kind;
      runtime_value_.clear();
      entries_.clear();
      entry_count_ = 0;
      return &runtime_value_;
    } else if (depth_ == 2 && in_runtime_array_ && entry_count_++ < RegistryText::kKeptEntries) {
      entries_.push_back({"", kind});
      return &entries_.back().path;
    }
    return nullptr;
  }

  // What the "runtime" key read so far held: "which names "/opt/vr" first", ...
  std::string WhatTheKeyHeld() const {
    if (runtime_kind_ != kArray) {
      return Words("which is ", runtime_kind_);
    }
    if (entries_.empty()) {
      return "which is an empty array";
    }
    if (!entries_.front().IsPath()) {
      return Words("whose first entry is ", entries_.front().kind);
    }
    return Words("which names ", Quoted{entries_.front().path}, " first");
  }

  // Why there is no "runtime" key: the key the user probably meant, or the keys there are.
  std::string NoRuntimeKey() const {
    std::string words = "the registry file has no \"runtime\" key";
    if (!close_key_.empty()) {
      return Words(words, ", but a key ", Quoted{close_key_}, ": rename it \"runtime\"");
    }
    for (std::size_t i = 0; i < key_count_ && i < keys_.size(); ++i) {
      Append(words, i > 0 ? ", " : key_count_ == 1 ? "; its only key is " : "; its keys are ");
      Append(words, Quoted{keys_[i]});
    }
    if (key_count_ > keys_.size()) {
      Append(words, Words(" and ", key_count_ - keys_.size(), " more"));
    }
    return words;
  }

  // Whether name is "runtime" but for ASCII case, or for one letter added, missing or changed,
  // or two neighbouring letters swapped.
  static bool IsMisspeltRuntime(std::string_view name) {
    constexpr std::string_view kRuntime = "runtime";
    if (name.size() + 1 < kRuntime.size() || name.size() > kRuntime.size() + 1) {
      return false;
    }
    std::string lower(name);
    for (char& c : lower) {
      c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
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

  // What decides the answer.
  std::string_view text_;
  std::size_t depth_ = 0;
  std::string_view top_ = "null";
  bool runtime_is_next_ = false;
  bool in_runtime_array_ = false;
  std::string_view runtime_kind_;  // empty until a "runtime" key
  std::vector<RuntimeEntry> entries_;
  std::size_t entry_count_ = 0;
  std::optional<std::string> json_error_;
  // What only explains it.
  std::string runtime_value_;  // the "runtime" key's value, when it is a string
  std::size_t overridden_keys_ = 0;
  std::string first_key_held_;
  // The first top-level keys, which name a file without "runtime": enough to recognise it on
  // one line.
  std::array<std::string, 5> keys_;
  std::size_t key_count_ = 0;
  std::string close_key_;
};

// UTF-16 and UTF-32 by their byte-order mark, else by the zero bytes that such an encoding
// gives the first characters of a JSON text, which are ASCII.
std::string_view OtherUnicodeEncoding(std::string_view text) {
  const auto starts_with = [text](std::string_view prefix) { return text.starts_with(prefix); };
  using namespace std::string_view_literals;
  if (starts_with("\xff\xfe\0\0"sv) ||
      (text.size() >= 4 && text[0] != '\0' && text.substr(1, 3) == "\0\0\0"sv)) {
    return "UTF-32 (little endian)";
  }
  if (starts_with("\0\0\xfe\xff"sv) ||
      (text.size() >= 4 && text.substr(0, 3) == "\0\0\0"sv && text[3] != '\0')) {
    return "UTF-32 (big endian)";
  }
  if (starts_with("\xff\xfe"sv) || (text.size() >= 2 && text[0] != '\0' && text[1] == '\0')) {
    return "UTF-16 (little endian)";
  }
  if (starts_with("\xfe\xff"sv) || (text.size() >= 2 && text[0] == '\0' && text[1] != '\0')) {
    return "UTF-16 (big endian)";
  }
  return "";
}

}  // namespace

std::string RegistryPath(std::string_view user_config_folder) {
  constexpr char kSeparator[] = {platform::kPathSeparator, '\0'};
  return platform::PathBelow(user_config_folder,
                             Words(kSeparator, "openvr", kSeparator, "openvrpaths.vrpath"));
}

RegistryText ParseRegistry(std::string_view text) {
  RegistryText result;
  if (text.empty()) {
    result.problem = "the registry file is empty: register the runtime again, or delete the file";
  } else if (const std::string_view encoding = OtherUnicodeEncoding(text); !encoding.empty()) {
    result.problem =
        "the registry file is encoded in " + std::string(encoding) + ", but it must be UTF-8";
  } else if (std::optional<std::string> nul = NulByteError(text)) {
    result.problem = "the registry file is not valid JSON: " + *nul;
    result.invalid_json = true;
  } else {
    RegistryReader reader(text);
    Json::sax_parse(text, &reader, Json::input_format_t::json, /*strict=*/true,
                    /*ignore_comments=*/false);
    result = std::move(reader).Result();
  }
  return result;
}

}  // namespace openvr_api
