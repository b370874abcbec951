#include "registry.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "platform.h"
#include "registry_text.h"

namespace openvr_api {
namespace {

using Json = nlohmann::json;

// Follows the parser's events and keeps only what decides the answer and explains it, without
// building a document: the top level's type; the last "runtime" key's value type, that array's
// first element and a few of its later ones; and what an earlier "runtime" key held. The whole
// text is still parsed, so that a file that is not JSON is never used.
class FirstRuntimeFinder {
 public:
  explicit FirstRuntimeFinder(std::string_view text) : text_(text) {}

  // Each handler returns true to go on parsing.
  bool null() { return Scalar(JsonType::kNull); }
  bool boolean(bool /*value*/) { return Scalar(JsonType::kBoolean); }
  bool number_integer(Json::number_integer_t /*value*/) { return Scalar(JsonType::kNumber); }
  bool number_unsigned(Json::number_unsigned_t /*value*/) { return Scalar(JsonType::kNumber); }
  bool number_float(Json::number_float_t /*value*/, const Json::string_t& /*text*/) {
    return Scalar(JsonType::kNumber);
  }
  bool string(Json::string_t& value) {
    if (std::string* const kept = Value(JsonType::kString)) {
      *kept = std::move(value);
    }
    return true;
  }
  bool binary(Json::binary_t& /*value*/) { return true; }  // never produced by JSON text
  bool start_object(std::size_t /*size*/) {
    Value(JsonType::kObject);
    ++depth_;
    return true;
  }
  bool key(Json::string_t& name) {
    runtime_is_next_ = depth_ == 1 && name == "runtime";
    return true;
  }
  bool end_object() {
    --depth_;
    return true;
  }
  bool start_array(std::size_t /*size*/) {
    const bool is_runtime = runtime_is_next_;
    Value(JsonType::kArray);
    if (is_runtime) {
      in_runtime_array_ = true;
    }
    ++depth_;
    return true;
  }
  bool end_array() {
    --depth_;
    if (depth_ == 1) {
      in_runtime_array_ = false;
    }
    return true;
  }
  bool parse_error(std::size_t position, const std::string& /*last_token*/,
                   const nlohmann::detail::exception& error) {
    // "[json.exception.parse_error.101] parse error at line 1, column 5: <reason>": the
    // position and the reason are what a reader needs.
    const std::string_view message = error.what();
    constexpr std::string_view kLead = "parse error at ";
    const std::size_t lead = message.find(kLead);
    json_error_ = ParseErrorInWords(
        text_, position,
        lead == std::string_view::npos ? message : message.substr(lead + kLead.size()));
    return false;
  }

  RegisteredRuntime Result() && {
    if (json_error_) {
      return registry::InvalidJson{std::move(*json_error_)};
    }
    if (top_ != JsonType::kObject) {
      return registry::NotAnObject{top_};
    }
    if (!runtime_type_) {
      return registry::NoRuntimeKey{};
    }
    if (*runtime_type_ != JsonType::kArray) {
      return registry::RuntimeNotAnArray{*runtime_type_, std::move(overridden_)};
    }
    if (!first_type_) {
      return registry::RuntimeEmpty{std::move(overridden_)};
    }
    if (*first_type_ != JsonType::kString) {
      return registry::FirstNotAString{*first_type_, std::move(later_), std::move(overridden_)};
    }
    return registry::Found{std::move(first_), std::move(later_), std::move(overridden_)};
  }

 private:
  bool Scalar(JsonType type) {
    Value(type);
    return true;
  }

  // Notes a value's type where it matters; where to keep it when it is a string worth keeping.
  std::string* Value(JsonType type) {
    if (depth_ == 0) {
      top_ = type;
    } else if (depth_ == 1 && runtime_is_next_) {
      runtime_is_next_ = false;
      if (runtime_type_ && overridden_.count++ == 0) {
        overridden_.type = *runtime_type_;
        overridden_.first_type = first_type_;
        overridden_.first = std::move(first_);
      }
      runtime_type_ = type;
      first_type_.reset();
      first_.clear();
      later_ = {};
    } else if (depth_ == 2 && in_runtime_array_) {
      if (!first_type_) {
        first_type_ = type;
        return &first_;
      }
      ++later_.count;
      if (later_.named.size() < registry::kNamedLaterEntries) {
        later_.named.push_back({type, {}});
        return &later_.named.back().path;
      }
    }
    return nullptr;
  }

  std::string_view text_;
  std::size_t depth_ = 0;
  JsonType top_ = JsonType::kNull;
  bool runtime_is_next_ = false;
  bool in_runtime_array_ = false;
  std::optional<JsonType> runtime_type_;
  std::optional<JsonType> first_type_;
  std::string first_;
  registry::LaterEntries later_;
  registry::OverriddenKeys overridden_;
  std::optional<std::string> json_error_;
};

// UTF-16 and UTF-32 by their byte-order mark, else by the zero bytes that such an encoding
// gives the first characters of a JSON text, which are ASCII.
std::optional<TextEncoding> OtherUnicodeEncoding(std::string_view text) {
  const auto starts_with = [text](std::string_view prefix) { return text.starts_with(prefix); };
  using namespace std::string_view_literals;
  if (starts_with("\xff\xfe\0\0"sv) ||
      (text.size() >= 4 && text[0] != '\0' && text.substr(1, 3) == "\0\0\0"sv)) {
    return TextEncoding::kUtf32LittleEndian;
  }
  if (starts_with("\0\0\xfe\xff"sv) ||
      (text.size() >= 4 && text.substr(0, 3) == "\0\0\0"sv && text[3] != '\0')) {
    return TextEncoding::kUtf32BigEndian;
  }
  if (starts_with("\xff\xfe"sv) || (text.size() >= 2 && text[0] != '\0' && text[1] == '\0')) {
    return TextEncoding::kUtf16LittleEndian;
  }
  if (starts_with("\xfe\xff"sv) || (text.size() >= 2 && text[0] == '\0' && text[1] != '\0')) {
    return TextEncoding::kUtf16BigEndian;
  }
  return std::nullopt;
}

}  // namespace

std::string RegistryFolder(std::string_view user_config_folder) {
  std::string folder(user_config_folder);
  folder += platform::kPathSeparator;
  folder += "openvr";
  return folder;
}

std::string RegistryPath(std::string_view user_config_folder) {
  std::string path = RegistryFolder(user_config_folder);
  path += platform::kPathSeparator;
  path += "openvrpaths.vrpath";
  return path;
}

RegisteredRuntime FirstRegisteredRuntime(std::string_view registry_contents) {
  if (const std::optional<TextEncoding> encoding = OtherUnicodeEncoding(registry_contents)) {
    return registry::NotUtf8{*encoding};
  }
  if (std::optional<std::string> nul = NulByteError(registry_contents)) {
    return registry::InvalidJson{std::move(*nul)};
  }
  FirstRuntimeFinder finder(registry_contents);
  Json::sax_parse(registry_contents, &finder, nlohmann::json::input_format_t::json,
                  /*strict=*/true, /*ignore_comments=*/false);
  return std::move(finder).Result();
}

}  // namespace openvr_api
