// The real tool with the real library beside it, on a temporary user's configuration.
#include <gtest/gtest.h>

#include "case_name.h"
#include "process.h"
#include "registry_file.h"
#include "temporary_folder.h"

namespace {

class EndToEndTest : public testing::Test {
 public:
  EndToEndTest() {
    std::filesystem::create_directories(runtime());
    std::filesystem::create_directories(home());
  }

  const std::filesystem::path& root() const { return folder_.path(); }
  std::filesystem::path runtime() const { return root() / "runtime"; }
  std::filesystem::path home() const { return root() / "home"; }
  std::filesystem::path config_home() const { return root() / "config"; }

  // An existing folder whose absolute path is exactly length bytes long.
  std::filesystem::path FolderWithPathLength(std::size_t length) const {
    std::filesystem::path folder = runtime();
    while (folder.string().size() + 1 + 200 < length) {
      folder /= std::string(200, 'd');
    }
    folder /= std::string(length - folder.string().size() - 1, 'e');
    EXPECT_EQ(folder.string().size(), length);
    std::filesystem::create_directories(folder);
    return folder;
  }

  // The user's environment, HOME and XDG_CONFIG_HOME, with these variables too.
  std::map<std::string, std::string> UserEnvironment(
      std::map<std::string, std::string> environment = {}) const {
    environment.emplace("HOME", home().string());
    environment.emplace("XDG_CONFIG_HOME", config_home().string());
    return environment;
  }

  ProcessResult RunTool(std::map<std::string, std::string> environment = {}) const {
    return RunProcess(TOOL, {.environment = UserEnvironment(std::move(environment))});
  }

 private:
  TemporaryFolder folder_;
};

// The environment a case runs the tool with, and the path the tool must print.
struct Printed {
  std::map<std::string, std::string> environment;
  std::string path;
};

struct PrintedPathCase {
  const char* name;
  Printed (*arrange)(const EndToEndTest& test);  // writes the user's files
};

void PrintTo(const PrintedPathCase& row, std::ostream* out) { PrintCaseName(row, out); }

class PrintedPathTest : public EndToEndTest, public testing::WithParamInterface<PrintedPathCase> {};

TEST_P(PrintedPathTest, IsThePathAloneWithStatus0) {
  const Printed printed = GetParam().arrange(*this);
  const ProcessResult result = RunProcess(TOOL, {.environment = printed.environment});
  EXPECT_EQ(result.standard_output, printed.path + "\n");
  EXPECT_EQ(result.standard_error, "");
  EXPECT_EQ(result.exit_status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintedPathTest,
    testing::Values(
        PrintedPathCase{"RegisteredRuntime",
                        [](const EndToEndTest& test) {
                          WriteRegistry(test.config_home(),
                                        RegistryNaming(test.runtime().string()));
                          return Printed{test.UserEnvironment(), test.runtime().string()};
                        }},
        // Without XDG_CONFIG_HOME, the configuration folder is the home folder's .config.
        PrintedPathCase{"RegistryInTheHomeFolder",
                        [](const EndToEndTest& test) {
                          WriteRegistry(test.home() / ".config",
                                        RegistryNaming(test.runtime().string()));
                          return Printed{{{"HOME", test.home().string()}}, test.runtime().string()};
                        }},
        PrintedPathCase{"Override",
                        [](const EndToEndTest& test) {
                          const std::filesystem::path other = test.root() / "other runtime";
                          std::filesystem::create_directories(other);
                          WriteRegistry(test.config_home(),
                                        RegistryNaming(test.runtime().string()));
                          return Printed{test.UserEnvironment({{"VR_OVERRIDE", other.string()}}),
                                         other.string()};
                        }},
        // Bytes above 127, valid UTF-8 or not, pass through the library and the tool unchanged
        // (on machines where char is signed and where it is not).
        PrintedPathCase{"BytesAbove127AsTheyAre",
                        [](const EndToEndTest& test) {
                          const std::filesystem::path other =
                              test.root() / "r\xc3\xbcntime \xe2\x9c\x93 \xff\x80";
                          std::filesystem::create_directories(other);
                          return Printed{test.UserEnvironment({{"VR_OVERRIDE", other.string()}}),
                                         other.string()};
                        }},
        // The tool's buffer holds 1024 bytes: a path of 1022 bytes and its NUL fit with room
        // to spare (DoesNotPrintAPathOf1023Bytes is the one that does not).
        PrintedPathCase{"PathOf1022Bytes",
                        [](const EndToEndTest& test) {
                          const std::filesystem::path folder = test.FolderWithPathLength(1022);
                          WriteRegistry(test.config_home(), RegistryNaming(folder.string()));
                          return Printed{test.UserEnvironment(), folder.string()};
                        }}),
    CaseName());

const std::string kNoRuntimeMessage =
    "vr-runtime-path: no OpenVR runtime found (with OPENVR_API_DEBUG=1 the library says where "
    "it looked)\n";

TEST_F(EndToEndTest, NoRuntimePrintsNothingAndExitsWith1) {
  const ProcessResult result = RunTool();
  EXPECT_EQ(result.standard_output, "");
  EXPECT_EQ(result.standard_error, kNoRuntimeMessage);
  EXPECT_EQ(result.exit_status, 1);
}

// The library explains its search on standard error, before the tool's own line; standard
// output and the exit status stay as they are.
TEST_F(EndToEndTest, TraceShowsWhereTheLibraryLooked) {
  const ProcessResult result = RunTool({{"OPENVR_API_DEBUG", "1"}});
  EXPECT_EQ(result.standard_output, "");
  EXPECT_EQ(result.standard_error,
            "openvr_api: VR_OVERRIDE is not set, so the registry is read\n"
            "openvr_api: configuration folder: \"" +
                config_home().string() +
                "\" (from XDG_CONFIG_HOME)\n"
                "openvr_api: registry file: \"" +
                config_home().string() +
                "/openvr/openvrpaths.vrpath\"\n"
                "openvr_api: the registry file does not exist: No such file or directory\n"
                "openvr_api: the configuration folder \"" +
                config_home().string() +
                "\" does not exist either, so no runtime has registered for this user: starting "
                "the runtime once registers it, and meanwhile VR_OVERRIDE=<folder> names one\n"
                "openvr_api: no runtime found\n" +
                kNoRuntimeMessage);
  EXPECT_EQ(result.exit_status, 1);
}

TEST_F(EndToEndTest, TraceLeavesTheOutputAlone) {
  WriteRegistry(config_home(), RegistryNaming(runtime().string()));
  const ProcessResult result = RunTool({{"OPENVR_API_DEBUG", "1"}});
  EXPECT_EQ(result.standard_output, runtime().string() + "\n");
  EXPECT_NE(result.standard_error.find("openvr_api: runtime found: \"" + runtime().string()),
            std::string::npos)
      << result.standard_error;
  EXPECT_EQ(result.exit_status, 0);
}

// A path of 1023 bytes needs all 1024 bytes of the tool's buffer, which the tool does not
// accept. The library finds it and fills the buffer to the last byte; the trace shows the size
// that the tool refuses.
TEST_F(EndToEndTest, DoesNotPrintAPathOf1023Bytes) {
  WriteRegistry(config_home(), RegistryNaming(FolderWithPathLength(1023).string()));
  const ProcessResult result = RunTool({{"OPENVR_API_DEBUG", "1"}});
  EXPECT_EQ(result.standard_output, "");
  EXPECT_NE(result.standard_error.find(
                "\" (1024 bytes with the NUL, for a buffer of 1024: it fills the whole buffer, "
                "which a caller that keeps the last byte free, as vr-runtime-path does, takes for "
                "no path)\nvr-runtime-path: no OpenVR runtime found"),
            std::string::npos)
      << result.standard_error;
  EXPECT_EQ(result.exit_status, 1);
}

// The tool asks the openvr_api beside it, whatever folder LD_LIBRARY_PATH names first: the real
// tool with the stand-in's folder there, and the stand-in's copy of the tool with ours there.
TEST_F(EndToEndTest, LoadsTheLibraryBesideItWhateverLdLibraryPathSays) {
  WriteRegistry(config_home(), RegistryNaming(runtime().string()));
  const std::map<std::string, std::string> stand_in_answer = {
      {"STAND_IN_RESULT", "1"},
      {"STAND_IN_TEXT_HEX", "2f7374616e642d696e00"},  // "/stand-in" and its NUL
      {"STAND_IN_REQUIRED_SIZE", "10"}};
  const std::string stand_in_folder = std::filesystem::path(STAND_IN_TOOL).parent_path().string();
  const std::string our_folder = std::filesystem::path(TOOL).parent_path().string();

  std::map<std::string, std::string> environment = stand_in_answer;
  environment["LD_LIBRARY_PATH"] = stand_in_folder;
  const ProcessResult ours = RunTool(environment);
  EXPECT_EQ(ours.standard_output, runtime().string() + "\n");
  EXPECT_EQ(ours.exit_status, 0);

  environment["LD_LIBRARY_PATH"] = our_folder;
  const ProcessResult stand_in = RunProcess(STAND_IN_TOOL, {.environment = environment});
  EXPECT_EQ(stand_in.standard_output, "/stand-in\n");
  EXPECT_EQ(stand_in.exit_status, 0);
}

}  // namespace
