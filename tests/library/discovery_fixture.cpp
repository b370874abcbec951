/*
 * Sets up a sandboxed user and asks the library the way a caller does. The constructor points
 * XDG_CONFIG_HOME and HOME into the temporary folder. Ask queries once untraced and once traced,
 * comparing the answers and checking what reached standard error. QueryRuntimePath first asks for
 * the size with no buffer, then fills a buffer of exactly that size.
 */
#include "discovery_fixture.h"

#include <cstdint>
#include <sstream>

#include "captured_standard_error.h"
#include "openvr_api.h"

DiscoveryFixture::DiscoveryFixture() {
  environment_.Set("XDG_CONFIG_HOME", config_home().string());
  environment_.Set("HOME", home().string());
  // Cleared so that a variable from the runner's own environment cannot pick the runtime or turn
  // the trace on.
  environment_.Unset("VR_OVERRIDE");
  environment_.Unset("OPENVR_API_DEBUG");
  std::filesystem::create_directories(runtime());
  std::filesystem::create_directories(home());
}

std::string DiscoveryFixture::Expand(std::string text) const {
  return ReplacePlaceholders(std::move(text), {{"{runtime}", runtime().string()},
                                               {"{home}", home().string()},
                                               {"{root}", root().string()}});
}

std::optional<std::string> DiscoveryFixture::ExpandIfSet(
    const std::optional<std::string>& text) const {
  return text ? std::optional(Expand(*text)) : std::nullopt;
}

Answer DiscoveryFixture::Ask() {
  for (const std::filesystem::path& config_folder : {config_home(), home() / ".config"}) {
    MakeRegistryOld(config_folder);
  }
  environment_.Unset("OPENVR_API_DEBUG");
  CapturedStandardError silent;
  const std::optional<std::string> untraced = QueryRuntimePath();
  EXPECT_EQ(silent.Take(), "") << "written with the trace off";

  environment_.Set("OPENVR_API_DEBUG", "1");
  CapturedStandardError traced;
  Answer answer{QueryRuntimePath(), ""};
  answer.trace = traced.Take();
  environment_.Unset("OPENVR_API_DEBUG");

  EXPECT_EQ(answer.path, untraced) << "the trace changed the answer";
  EXPECT_TRUE(answer.trace.ends_with('\n')) << "not whole lines: " << answer.trace;
  std::istringstream lines(answer.trace);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(line.rfind("openvr_api: ", 0), 0U) << "not a trace line: " << line;
  }
  return answer;
}

std::optional<std::string> QueryRuntimePath() {
  uint32_t required_size = 0;
  if (!VR_GetRuntimePath(nullptr, 0, &required_size)) {
    return std::nullopt;
  }
  // Filled with 0x7f so that an unwritten NUL shows. For the path "/r" the size is 3, and the last
  // byte must become '\0'.
  std::string buffer(required_size, '\x7f');
  uint32_t second_size = 0;
  EXPECT_TRUE(VR_GetRuntimePath(buffer.data(), required_size, &second_size));
  EXPECT_EQ(second_size, required_size);
  EXPECT_EQ(buffer.back(), '\0');
  // Drops the NUL, leaving the path alone.
  buffer.pop_back();
  return buffer;
}
