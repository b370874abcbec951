// The built tool, run as a process against the scriptable stand-in library.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "case_name.h"
#include "process.h"
#include "temporary_folder.h"

namespace {

using namespace std::string_literals;
using Environment = std::map<std::string, std::string>;

// The tool under test is built against our own library, so it points to the library's trace.
const std::string kNoRuntimeMessage =
    "vr-runtime-path: no OpenVR runtime found (with OPENVR_API_DEBUG=1 the library says where "
    "it looked)\n";
// Only the start of the message is checked: the write-failure test leaves free whatever follows it
// on that one line.
const std::string kWriteErrorMessage = "vr-runtime-path: cannot write to standard output";

// Two lowercase digits a byte, high half first: "/\0" gives "2f00". This carries NUL bytes and any
// other byte through an environment variable, which cannot hold a NUL.
std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    hex += kDigits[value >> 4];
    hex += kDigits[value & 0xf];
  }
  return hex;
}

// A stand-in that reports success with the given text and required size.
Environment Reporting(std::string_view text, uint32_t required_size) {
  return {{"STAND_IN_RESULT", "1"},
          {"STAND_IN_TEXT_HEX", Hex(text)},
          {"STAND_IN_REQUIRED_SIZE", std::to_string(required_size)}};
}

// Runs the built tool with environment as the child's environment and standard error always
// captured; the other options keep their defaults.
ProcessResult RunTool(Environment environment, std::vector<std::string> arguments = {},
                      OutputStream standard_output = OutputStream::kCaptured,
                      bool ignore_sigpipe = false) {
  return RunProcess(STAND_IN_TOOL, {.arguments = std::move(arguments),
                                    .environment = std::move(environment),
                                    .standard_output = standard_output,
                                    .ignore_sigpipe = ignore_sigpipe});
}

struct OutputCase {
  const char* name;
  Environment environment;
  std::string expected_output;
  int expected_status;
};

void PrintTo(const OutputCase& row, std::ostream* out) { PrintCaseName(row, out); }

class ToolOutputTest : public testing::TestWithParam<OutputCase> {};

// A successful row expects nothing on standard error; every failing row expects status 1 and
// exactly the no-runtime message.
TEST_P(ToolOutputTest, WritesExactlyTheReportedPath) {
  const ProcessResult result = RunTool(GetParam().environment);
  EXPECT_EQ(result.standard_output, GetParam().expected_output);
  EXPECT_EQ(result.exit_status, GetParam().expected_status);
  EXPECT_EQ(result.standard_error, GetParam().expected_status == 0 ? "" : kNoRuntimeMessage);
}

// One slash and 1021 bytes make 1022; with the NUL that is 1023, the largest size reported here
// that still gives a path.
const std::string kLongestPath = "/" + std::string(1021, 'p');

// BytesAsTheyAre's text is 19 bytes and a NUL, hence the size 20, and comes out unchanged, invalid
// UTF-8, tab and quotes included. NoNulInBuffer's "41" is the hex of 'A', so the whole buffer
// holds no NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolOutputTest,
    testing::Values(
        OutputCase{"Path", Reporting("/opt/vr\0"s, 8), "/opt/vr\n", 0},
        OutputCase{"BytesAsTheyAre", Reporting("/opt/my vr/\xc3\xa9\xff\t\"x\"\0"s, 20),
                   "/opt/my vr/\xc3\xa9\xff\t\"x\"\n", 0},
        OutputCase{"LongestPath", Reporting(kLongestPath + '\0', 1023), kLongestPath + "\n", 0},
        OutputCase{"SizeOfWholeBuffer", Reporting("/opt/vr\0"s, 1024), "", 1},
        OutputCase{"SizeNotMatchingText", Reporting("/opt/vr\0"s, 0), "/opt/vr\n", 0},
        OutputCase{"EmptyPath", Reporting("\0"s, 1), "\n", 0},
        OutputCase{"LibraryFails",
                   {{"STAND_IN_RESULT", "0"},
                    {"STAND_IN_TEXT_HEX", Hex("/opt/vr\0"s)},
                    {"STAND_IN_REQUIRED_SIZE", "8"}},
                   "",
                   1},
        OutputCase{
            "NoNulInBuffer",
            {{"STAND_IN_RESULT", "1"}, {"STAND_IN_FILL", "41"}, {"STAND_IN_REQUIRED_SIZE", "5"}},
            "",
            1}),
    CaseName());

// Help-like flags, an argument with a space and an empty one must each leave output, standard
// error and status just as a run without arguments gives them.
TEST(ToolTest, IgnoresItsArguments) {
  const Environment environment = Reporting("/opt/vr\0"s, 8);
  const ProcessResult plain = RunTool(environment);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"--version", "-x", "a b", ""}}) {
    const ProcessResult with_arguments = RunTool(environment, arguments);
    EXPECT_EQ(with_arguments.standard_output, plain.standard_output);
    EXPECT_EQ(with_arguments.standard_error, plain.standard_error);
    EXPECT_EQ(with_arguments.exit_status, plain.exit_status);
  }
}

TEST(ToolTest, CallsTheLibraryOnceWithAZeroFilledBufferOf1024Bytes) {
  const TemporaryFolder folder;
  const std::filesystem::path log = folder.path() / "calls.log";
  Environment environment = Reporting("/opt/vr\0"s, 8);
  environment["STAND_IN_CALL_LOG"] = log.string();

  ASSERT_EQ(RunTool(environment).exit_status, 0);

  std::ifstream log_file(log);
  std::stringstream calls;
  calls << log_file.rdbuf();
  EXPECT_EQ(calls.str(), "buffer_size=1024 zero_filled=1\n");
}

// The tool looks for openvr_api beside itself only, never in the working directory, where
// anybody's file could be.
TEST(ToolTest, DoesNotLoadALibraryFromTheWorkingDirectory) {
  const TemporaryFolder folder;
  const std::filesystem::path tool_alone = folder.path() / "vr-runtime-path";
  std::filesystem::copy_file(STAND_IN_TOOL, tool_alone);

  const ProcessResult result = RunProcess(
      tool_alone.string(),
      {.environment = Reporting("/opt/vr\0"s, 8),
       .working_directory = std::filesystem::path(STAND_IN_TOOL).parent_path().string()});
  // The stand-in there would answer "/opt/vr"; any other library that answers came from
  // outside both folders, by the run path or the system's.
  EXPECT_EQ(result.standard_output, "") << "the working directory's library answered";
  // Status 0 would mean some library gave a path.
  EXPECT_NE(result.exit_status, 0);
  // Status 1 is the tool's own answer after loading a library that found no runtime, so it means
  // an openvr_api was loaded from somewhere; any other status means none was loaded.
  EXPECT_NE(result.exit_status, 1)
      << "the tool started with an openvr_api from neither its folder nor the working directory:\n"
      << result.standard_error;
}

struct WriteFailureCase {
  const char* name;
  OutputStream standard_output;
};

void PrintTo(const WriteFailureCase& row, std::ostream* out) { PrintCaseName(row, out); }

class ToolWriteFailureTest : public testing::TestWithParam<WriteFailureCase> {};

// With SIGPIPE ignored, the broken pipe shows up as a failed write, like the full device and the
// closed descriptor.
TEST_P(ToolWriteFailureTest, ReportsTheFailureAndExitsWith1) {
  const ProcessResult result =
      RunTool(Reporting("/opt/vr\0"s, 8), {}, GetParam().standard_output, /*ignore_sigpipe=*/true);
  EXPECT_EQ(result.exit_status, 1);
  // rfind from position 0 finds the message only at the very start, so a result of 0 means
  // standard error begins with it.
  EXPECT_EQ(result.standard_error.rfind(kWriteErrorMessage, 0), 0U) << result.standard_error;
  // Exactly one newline, and it is the last byte, so the failure is reported as one full line.
  EXPECT_EQ(std::count(result.standard_error.begin(), result.standard_error.end(), '\n'), 1);
  EXPECT_EQ(result.standard_error.back(), '\n');
}

// Three ways a write fails: /dev/full refuses for lack of space, a closed descriptor is not open,
// and a pipe with no reader fails once SIGPIPE is ignored.
INSTANTIATE_TEST_SUITE_P(Cases, ToolWriteFailureTest,
                         testing::Values(WriteFailureCase{"FullDisk", OutputStream::kFullDevice},
                                         WriteFailureCase{"Closed", OutputStream::kClosed},
                                         WriteFailureCase{"BrokenPipe", OutputStream::kBrokenPipe}),
                         CaseName());

// With SIGPIPE left at its default, the write to the broken pipe kills the tool before it can
// report anything, so result.signal holds SIGPIPE and exit_status stays -1.
TEST(ToolTest, BrokenPipeWithDefaultSigpipeEndsTheProcessBySignal) {
  const ProcessResult result = RunTool(Reporting("/opt/vr\0"s, 8), {}, OutputStream::kBrokenPipe);
  EXPECT_EQ(result.signal, SIGPIPE);
}

}  // namespace
