// What the library reports for each kind of registry file contents, and what its trace says.
#include <gtest/gtest.h>

#include "case_name.h"
#include "discovery_fixture.h"
#include "process.h"

namespace {

using namespace std::string_literals;

// One row of the registry suite. It gives the text written as the registry file, the runtime path
// the library must report (nullopt when it must report none), and one fragment of the trace that
// gives the reason.
struct RegistryCase {
  // The row's label; every row below has a distinct one.
  const char* name;
  std::string contents;                 // {runtime} and {root} stand for the fixture's paths
  std::optional<std::string> expected;  // likewise
  std::string reason;                   // part of the trace that tells why; likewise
};

// gtest finds PrintTo by argument-dependent lookup in the parameter's namespace when it prints a
// failing row, so defining it here sends row printing through PrintCaseName rather than gtest's
// default byte dump of the struct.
void PrintTo(const RegistryCase& row, std::ostream* out) { PrintCaseName(row, out); }

// Joins DiscoveryFixture's temporary folders and Ask() with gtest's value parameterization. The
// constructor builds every folder the rows point at before the test body writes the registry.
class RegistryTest : public DiscoveryFixture, public testing::TestWithParam<RegistryCase> {
 protected:
  RegistryTest() {
    // An existing folder that OtherKeysIgnored names as the second entry, so even a real later
    // entry is shown not to be chosen.
    std::filesystem::create_directories(root() / "second");
    std::filesystem::create_directories(root() / "r\xc3\xbcntime \xe2\x9c\x93");
    // The NotUtf8 row names this folder, and it exists, so that row's refusal can only come from
    // the file's encoding.
    std::filesystem::create_directories(root() / "latin1-\xff");
    // SymbolicLinkReportedAsWritten expects the link's own path back, not the runtime it points
    // to.
    std::filesystem::create_directory_symlink(runtime(), root() / "link");
    // A regular file, so the RegularFile row's refusal comes from its kind, not from its absence.
    WriteFile(root() / "file", "not a folder");
    // This folder exists, so the LineFeed row is refused for the line break alone.
    std::filesystem::create_directories(root() / "two\nlines");
    // The runtime path with a final newline also exists as a folder, so FinalLineFeed's refusal
    // cannot come from a missing directory.
    std::filesystem::create_directories(runtime().string() + "\n");
  }
};

// Each row writes its registry, asks once, then checks the reported path and three trace lines:
// the registry file's name, the row's reason, and the closing verdict.
TEST_P(RegistryTest, ReportsTheFirstRuntimeOnlyWhenItIsAnExistingAbsoluteFolder) {
  // Expand fills the {runtime} and {root} placeholders with this fixture's paths before the file
  // is written.
  WriteRegistry(config_home(), Expand(GetParam().contents));
  // ExpandIfSet leaves nullopt untouched, so rows that expect no runtime compare against nullopt.
  const std::optional<std::string> expected = ExpandIfSet(GetParam().expected);
  const Answer answer = Ask();
  EXPECT_EQ(answer.path, expected);
  // The file is looked for at config_home()/openvr/openvrpaths.vrpath, and its name must be traced
  // in every row, whether or not its contents can be used.
  ExpectContains(answer.trace, "openvr_api: registry file: \"" + config_home().string() +
                                   "/openvr/openvrpaths.vrpath\"\n");
  ExpectContains(answer.trace, Expand(GetParam().reason));
  // With a runtime, the match stops at the opening parenthesis, so what follows the path on that
  // line is not fixed. Without one, the whole "no runtime found" line, newline included, must
  // appear.
  ExpectContains(answer.trace, expected ? "openvr_api: runtime found: \"" + *expected + "\" ("
                                        : "openvr_api: no runtime found\n");
}

// Kept unexpanded here; the test body's Expand fills {runtime} for each row.
const std::string kNamesFirst = "the registry file names the runtime \"{runtime}\" first";
// Ends at "column ", so rows that use it fix neither the column nor the parser's own message.
const std::string kInvalidJson = "the registry file is not valid JSON: line 1, column ";

// Rows whose reason ends in a newline pin the whole end of that trace line, as EmptyFile and
// MissingFolder do; the others match a fragment. The two NUL rows build their contents with the s
// suffix, because a plain literal turned into std::string would stop at the NUL. In
// NulBeforeTheRuntime, the NUL at offset 14 is reported as column 15, one more than the zero-based
// offset.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryTest,
    testing::Values(
        RegistryCase{"FirstRuntime", R"({"runtime": ["{runtime}"]})", "{runtime}", kNamesFirst},
        RegistryCase{"OtherKeysIgnored",
                     R"({"config": ["/nowhere"], "external_drivers": null, "jsonid": "vr-registry",
                         "runtime": ["{runtime}", "{root}/second"], "version": 1,
                         "log": {"runtime": []}})",
                     "{runtime}", kNamesFirst},
        RegistryCase{"LastOfRepeatedKeysCounts",
                     R"({"runtime": ["{root}/missing"], "runtime": ["{runtime}"]})", "{runtime}",
                     kNamesFirst},
        RegistryCase{"LaterEntriesNeverUsed", R"({"runtime": ["{root}/missing", "{runtime}"]})",
                     std::nullopt,
                     "the runtime path \"{root}/missing\" is not an existing directory: No such "
                     "file or directory"},
        RegistryCase{"SymbolicLinkReportedAsWritten", R"({"runtime": ["{root}/link"]})",
                     "{root}/link", "names the runtime \"{root}/link\" first"},
        RegistryCase{"TrailingSlashKept", R"({"runtime": ["{runtime}/"]})", "{runtime}/",
                     "names the runtime \"{runtime}/\" first"},
        RegistryCase{"NonAsciiName", "{\"runtime\": [\"{root}/r\xc3\xbcntime \xe2\x9c\x93\"]}",
                     "{root}/r\xc3\xbcntime \xe2\x9c\x93",
                     "names the runtime \"{root}/r\xc3\xbcntime \xe2\x9c\x93\" first"},
        RegistryCase{"EscapedNonAsciiName", R"({"runtime": ["{root}/r\u00fcntime \u2713"]})",
                     "{root}/r\xc3\xbcntime \xe2\x9c\x93",
                     "names the runtime \"{root}/r\xc3\xbcntime \xe2\x9c\x93\" first"},
        RegistryCase{"ByteOrderMark", "\xef\xbb\xbf{\"runtime\": [\"{runtime}\"]}", "{runtime}",
                     kNamesFirst},
        RegistryCase{"NotUtf8", "{\"runtime\": [\"{root}/latin1-\xff\"]}", std::nullopt,
                     kInvalidJson},
        // The JSON parser would stop at the NUL and take what comes before it.
        RegistryCase{"NulAfterTheObject", "{\"runtime\": [\"{runtime}\"]}\0 and anything"s,
                     std::nullopt, "): a NUL byte, which no JSON text holds"},
        RegistryCase{"NulBeforeTheRuntime", "{\"version\": 1,\0 \"runtime\": [\"{runtime}\"]}"s,
                     std::nullopt,
                     "the registry file is not valid JSON: line 1, column 15 (offset 14): a NUL "
                     "byte, which no JSON text holds\n"},
        RegistryCase{"TruncatedJson", R"({"runtime": ["{runtime}")", std::nullopt, kInvalidJson},
        RegistryCase{"TrailingGarbage", R"({"runtime": ["{runtime}"]} x)", std::nullopt,
                     kInvalidJson},
        RegistryCase{"EmptyFile", "", std::nullopt,
                     " ms in all\nopenvr_api: the registry file is empty: register the runtime "
                     "again, or delete the file\n"},
        RegistryCase{"ErrorOnLaterLine", "{\n  \"runtime\": [\n    \"{runtime}\",,\n  ]\n}",
                     std::nullopt, "the registry file is not valid JSON: line 3, column "},
        RegistryCase{"TopLevelArray", R"([{"runtime": ["{runtime}"]}])", std::nullopt,
                     "the registry file holds an array, not a JSON object"},
        RegistryCase{"TopLevelString", R"("{runtime}")", std::nullopt,
                     "the registry file holds a string, not a JSON object"},
        RegistryCase{"RuntimeMissing", R"({"config": ["{runtime}"]})", std::nullopt,
                     "the registry file has no \"runtime\" key"},
        RegistryCase{"RuntimeOnlyInNestedObject", R"({"log": {"runtime": ["{runtime}"]}})",
                     std::nullopt, "the registry file has no \"runtime\" key"},
        RegistryCase{"RuntimeNotAnArray", R"({"runtime": "{runtime}"})", std::nullopt,
                     "the registry file's \"runtime\" is a string, not an array"},
        RegistryCase{"RuntimeIsAnObject", R"({"runtime": {"first": "{runtime}"}})", std::nullopt,
                     "the registry file's \"runtime\" is an object, not an array"},
        RegistryCase{"RuntimeEmpty", R"({"runtime": [], "other": ["{runtime}"]})", std::nullopt,
                     "the registry file's \"runtime\" array is empty"},
        RegistryCase{"FirstIsNull", R"({"runtime": [null, "{runtime}"]})", std::nullopt,
                     "the first element of the registry file's \"runtime\" array is null, not a "
                     "string"},
        RegistryCase{"FirstIsANumber", R"({"runtime": [1.5, "{runtime}"]})", std::nullopt,
                     "\"runtime\" array is a number, not a string"},
        RegistryCase{"FirstIsABoolean", R"({"runtime": [true, "{runtime}"]})", std::nullopt,
                     "\"runtime\" array is a boolean, not a string"},
        RegistryCase{"FirstIsAnObject", R"({"runtime": [{"path": "{runtime}"}, "{runtime}"]})",
                     std::nullopt, "\"runtime\" array is an object, not a string"},
        RegistryCase{"FirstIsAnArray", R"({"runtime": [["{runtime}"], "{runtime}"]})", std::nullopt,
                     "\"runtime\" array is an array, not a string"},
        RegistryCase{"EmptyPath", R"({"runtime": [""]})", std::nullopt,
                     "the runtime path is empty, so it is refused"},
        RegistryCase{"RelativePath", R"({"runtime": ["runtime"]})", std::nullopt,
                     "the runtime path \"runtime\" is not an absolute path, so it is refused"},
        RegistryCase{"NulInPath", R"({"runtime": ["{runtime}\u0000/x"]})", std::nullopt,
                     "the runtime path \"{runtime}\\x00/x\" holds a NUL character at byte "},
        RegistryCase{"LineFeed", R"({"runtime": ["{root}/two\nlines"]})", std::nullopt,
                     "the runtime path \"{root}/two\\nlines\" holds a line break at byte "},
        RegistryCase{"FinalLineFeed", R"({"runtime": ["{runtime}\n"]})", std::nullopt,
                     "the runtime path \"{runtime}\\n\" holds a line break at byte "},
        RegistryCase{"RegularFile", R"({"runtime": ["{root}/file"]})", std::nullopt,
                     "the runtime path \"{root}/file\" is a regular file, not a directory"},
        RegistryCase{"MissingFolder", R"({"runtime": ["{root}/missing"]})", std::nullopt,
                     "the runtime path \"{root}/missing\" is not an existing directory: No such "
                     "file or directory: \"{root}\" exists, but not \"{root}/missing\"; the "
                     "runtime may have moved or been uninstalled since it registered: register it "
                     "again, or name its folder with VR_OVERRIDE=<folder>\n"}),
    CaseName());

// A registry saved in UTF-16 or UTF-32, as some shells and editors do, is named as such and not
// used: other programs cannot read it either. The trace's command saves it again as UTF-8.
struct EncodingCase {
  // The row's label, distinct for each of the eight rows.
  const char* name;
  // Bytes written before the text. It is empty in the WithoutMark rows, where the library must
  // tell the encoding from the widened text alone.
  std::string byte_order_mark;
  std::size_t width;  // bytes per character
  // When true, each character's byte comes first in its unit; when false, it comes last.
  bool little_endian;
  // How the trace must name the encoding.
  std::string encoding;
  // The name the trace's command passes to iconv -f; the second test runs that command, so the
  // name must be one iconv accepts.
  std::string iconv_name;
};

// Routes gtest's printing of an EncodingCase row through PrintCaseName, as for RegistryCase.
void PrintTo(const EncodingCase& row, std::ostream* out) { PrintCaseName(row, out); }

// ASCII text in the given width and byte order.
std::string Widened(std::string_view ascii, std::size_t width, bool little_endian) {
  // Each input character adds exactly width bytes, so the result is width times the input's
  // length.
  std::string widened;
  for (const char c : ascii) {
    // A zero-filled unit; only the byte that carries the character is set below.
    std::string unit(width, '\0');
    // For 'A' at width 2 this gives "A\0" in little endian and "\0A" in big endian; at width 4 big
    // endian it gives "\0\0\0A". Only single-byte ASCII input yields correct code units.
    unit[little_endian ? 0 : width - 1] = c;
    widened += unit;
  }
  return widened;
}

// Both tests in this suite start from the same widened registry, written once per test by the
// constructor.
class EncodingTest : public DiscoveryFixture, public testing::TestWithParam<EncodingCase> {
 protected:
  EncodingTest() {
    // The registry text that RegistryNaming builds for the runtime path is widened and placed
    // after the row's mark, if any.
    WriteRegistry(config_home(),
                  GetParam().byte_order_mark + Widened(RegistryNaming(runtime().string()),
                                                       GetParam().width, GetParam().little_endian));
  }
};

TEST_P(EncodingTest, IsNamedAndNotUsed) {
  const Answer answer = Ask();
  // Nothing is reported even though the file, once decoded, names an existing runtime.
  EXPECT_EQ(answer.path, std::nullopt);
  // The registry's own path, quoted four times in the expected command.
  const std::string registry = RegistryIn(config_home()).string();
  // The command converts into a .utf8 sibling, and the && means the sibling replaces the original
  // only if iconv succeeds.
  ExpectContains(answer.trace, "openvr_api: the registry file is encoded in " +
                                   GetParam().encoding + ", but it must be UTF-8: iconv -f " +
                                   GetParam().iconv_name + " -t UTF-8 \"" + registry + "\" > \"" +
                                   registry + ".utf8\" && mv \"" + registry + ".utf8\" \"" +
                                   registry + "\" saves it again as UTF-8\n");
}

// The command as the trace shows it, run by the shell: a byte-order mark becomes UTF-8's, which
// the library takes.
TEST_P(EncodingTest, IsSavedAgainByTheTracesCommand) {
  // This first Ask only reads the trace; the registry is still in its wide encoding.
  const std::string trace = Ask().trace;
  // The command is cut from the trace between "iconv -f " and the closing phrase, so the text run
  // is exactly what a user would copy.
  const std::size_t start = trace.find("iconv -f ");
  const std::size_t end = trace.find(" saves it again as UTF-8\n");
  // Stops the test if either marker is missing, since substr on npos would produce no usable
  // command; the trace is printed for diagnosis.
  ASSERT_TRUE(start != std::string::npos && end != std::string::npos) << trace;
  // Run through sh -c, so the quotes, the redirection and the && are interpreted by the shell, as
  // they would be at a prompt.
  const ProcessResult saved =
      RunProcess("sh", {.arguments = {"-c", trace.substr(start, end - start)},
                        .emulator = std::vector<std::string>{}});
  // A zero status means the shell command as a whole succeeded; on failure, its standard error is
  // shown.
  ASSERT_EQ(saved.exit_status, 0) << saved.standard_error;
  // A second Ask reads the converted file. A wide byte-order mark has become UTF-8's, which the
  // ByteOrderMark row already shows is accepted.
  EXPECT_EQ(Ask().path, runtime().string());
  // The mv must have consumed the temporary sibling.
  EXPECT_FALSE(std::filesystem::exists(RegistryIn(config_home()).string() + ".utf8"));
}

// Eight rows: each pairing of UTF-16 or UTF-32 with either byte order, with and without a mark.
// The UTF-32 marks use the s suffix because they hold NUL bytes.
INSTANTIATE_TEST_SUITE_P(Cases, EncodingTest,
                         testing::Values(EncodingCase{"Utf16LittleEndian", "\xff\xfe", 2, true,
                                                      "UTF-16 (little endian)", "UTF-16LE"},
                                         EncodingCase{"Utf16BigEndian", "\xfe\xff", 2, false,
                                                      "UTF-16 (big endian)", "UTF-16BE"},
                                         EncodingCase{"Utf16LittleEndianWithoutMark", "", 2, true,
                                                      "UTF-16 (little endian)", "UTF-16LE"},
                                         EncodingCase{"Utf16BigEndianWithoutMark", "", 2, false,
                                                      "UTF-16 (big endian)", "UTF-16BE"},
                                         EncodingCase{"Utf32LittleEndian", "\xff\xfe\0\0"s, 4, true,
                                                      "UTF-32 (little endian)", "UTF-32LE"},
                                         EncodingCase{"Utf32BigEndian", "\0\0\xfe\xff"s, 4, false,
                                                      "UTF-32 (big endian)", "UTF-32BE"},
                                         EncodingCase{"Utf32LittleEndianWithoutMark", "", 4, true,
                                                      "UTF-32 (little endian)", "UTF-32LE"},
                                         EncodingCase{"Utf32BigEndianWithoutMark", "", 4, false,
                                                      "UTF-32 (big endian)", "UTF-32BE"}),
                         CaseName());

}  // namespace
