// What the trace tells a user to change in a registry as people leave it: later entries, a
// repeated "runtime" key, hand edits that break the JSON or misname the key, paths written for a
// shell or another system or with spaces at their ends, a folder inside the runtime, a path that
// misses by letter case, and a file saved in a legacy code page or in UTF-16.
#include <gtest/gtest.h>

#include <vector>

#include "case_name.h"
#include "discovery_fixture.h"
#include "words/bin_folder_words.h"

namespace {

// A row for the trace suites. Unlike RegistryCase, it lists any number of fragments that must
// appear, and others that must not.
struct TraceCase {
  const char* name;
  std::string contents;                 // {runtime} and {root} stand for the fixture's paths
  std::optional<std::string> expected;  // likewise
  std::vector<std::string> parts;       // what the trace must say; likewise
  // These are passed through Expand too, so they may hold {runtime} and {root}.
  std::vector<std::string> absent;      // what the trace must not say
};

// Routes gtest's printing of a TraceCase row through PrintCaseName.
void PrintTo(const TraceCase& row, std::ostream* out) { PrintCaseName(row, out); }

// Shares DiscoveryFixture's folders and Ask() with every trace suite below. The constructor
// creates the folders those rows expect to exist.
class RegistryTraceTest : public DiscoveryFixture, public testing::TestWithParam<TraceCase> {
 protected:
  RegistryTraceTest() {
    // An existing folder that later entries name, as in "entry 5 ... exists too".
    std::filesystem::create_directories(root() / "second");
    // FolderWhoseNameEndsInASpace expects this folder to be used as written, so a trailing space
    // is refused only when no folder by that exact name exists.
    std::filesystem::create_directories(root() / "spaced ");
    // The runtime's bin folder and a platform folder in it exist, so the BinFolder and
    // PlatformFolderInBin rows are used and only get a hint.
    std::filesystem::create_directories(runtime() / "bin/linux64");
    // A folder whose parent is named bin but which is itself named runtime. FolderInSomeBin
    // expects no bin-folder hint for it, so the hint needs the path's own last part to be bin or a
    // platform folder.
    std::filesystem::create_directories(root() / "user/bin/runtime");
    // A platform folder name outside any bin; PlatformFolderNotInBin expects no hint.
    std::filesystem::create_directories(root() / "user/linux64");
    // A game library copied from Windows, which keeps its letter case.
    std::filesystem::create_directories(root() / "launcher/LauncherApps/common/runtime");
  }
};

// Checks the reported path, then each expected and each forbidden fragment against the one trace
// from a single Ask.
TEST_P(RegistryTraceTest, SaysWhatToChange) {
  WriteRegistry(config_home(), Expand(GetParam().contents));
  const std::optional<std::string> expected = ExpandIfSet(GetParam().expected);
  const Answer answer = Ask();
  EXPECT_EQ(answer.path, expected);
  // Each fragment is matched on its own, so their order in the trace is checked only within a
  // single fragment.
  for (const std::string& part : GetParam().parts) {
    ExpectContains(answer.trace, Expand(part));
  }
  // Guards against hints leaking into cases where they do not apply, such as a rename suggestion
  // for a nested key.
  for (const std::string& words : GetParam().absent) {
    ExpectLacks(answer.trace, Expand(words));
  }
}

// The prefix of every JSON error line; rows append the position and the hint.
const std::string kNotJson = "openvr_api: the registry file is not valid JSON: ";
// Where the fixture's config home puts the registry once {root} is expanded. The UTF-16 row builds
// its expected iconv command from it.
const std::string kRegistry = "{root}/config/openvr/openvrpaths.vrpath";
const std::string kBackslashes =
    "a backslash in JSON starts an escape: a Windows path needs \\\\ between its folders, as in "
    "C:\\\\vr\\\\runtime (syntax error while parsing value - invalid string: ";

// ASCII text in UTF-16, little endian, after a byte-order mark, as Windows PowerShell 5.1's
// Out-File writes it.
std::string Utf16LittleEndian(std::string_view ascii) {
  // Unlike Widened in the registry suite, this always uses two bytes per character, little endian,
  // after a mark.
  std::string text = "\xff\xfe";
  for (const char c : ascii) {
    // For '{' this appends "{\0", the character byte first as little endian needs.
    text += c;
    text += '\0';
  }
  // The text is twice the input's length plus two bytes of mark.
  return text;
}

// When the first entry fails, later entries are judged but never used. In
// FirstRefusedLaterOneExists, "4 more runtimes" counts every entry after the first, the number 7
// included. OnlyTheFirstFewAreLookedAt judges entries 2 to 9 and only counts the two after, so the
// existing {runtime} at entries 10 and 11 goes unreported. When the first entry is used, later
// ones are only named: nine extras give eight names and "and 1 more". A lone entry mentions no
// others.
INSTANTIATE_TEST_SUITE_P(
    LaterEntries, RegistryTraceTest,
    testing::Values(
        TraceCase{
            "FirstRefusedLaterOneExists",
            R"({"runtime": ["{root}/missing", "{root}/gone", "{runtime}", 7, "{root}/second"]})",
            std::nullopt,
            {"openvr_api: the runtime path \"{root}/missing\" is not an existing directory: "
             "No such file or directory",
             "openvr_api: the registry file lists 4 more runtimes, which are never used in "
             "place of the first",
             "openvr_api: entry 2 \"{root}/gone\" is not an existing directory: No such "
             "file or directory: \"{root}\" exists, but not \"{root}/gone\"\n",
             "openvr_api: entry 3 \"{runtime}\" exists: remove the entries before it, or "
             "register that runtime again",
             "openvr_api: entry 4 is a number, not a path",
             "openvr_api: entry 5 \"{root}/second\" exists too"},
            {}},
        TraceCase{"FirstNotAStringLaterOneExists",
                  R"({"runtime": [null, "{runtime}"]})",
                  std::nullopt,
                  {"openvr_api: the registry file lists 1 more runtime, which is never used in "
                   "place of the first",
                   "openvr_api: entry 2 \"{runtime}\" exists: remove the entries before it, or "
                   "register that runtime again"},
                  {}},
        TraceCase{"FirstIsAnArrayLaterOneExists",
                  R"({"runtime": [["{root}/second"], "{runtime}"]})",
                  std::nullopt,
                  {"openvr_api: entry 2 \"{runtime}\" exists: remove the entries before it, or "
                   "register that runtime again"},
                  {}},
        TraceCase{"NoLaterOneExists",
                  R"({"runtime": ["{root}/missing", "relative"]})",
                  std::nullopt,
                  {"openvr_api: entry 2 \"relative\" is not an absolute path, so it is refused: "
                   "it would depend on the working directory"},
                  {"exists: remove", "exists too"}},
        TraceCase{"OnlyTheFirstFewAreLookedAt",
                  R"({"runtime": ["{root}/missing", "a", "b", "c", "d", "e", "f", "g", "h",
                                  "{runtime}", "{runtime}"]})",
                  std::nullopt,
                  {"openvr_api: entry 9 \"h\" is not an absolute path, so it is refused: it would "
                   "depend on the working directory",
                   "openvr_api: 2 more entries are not looked at"},
                  {"entry 10"}},
        TraceCase{"FirstUsedLaterOnesNamed",
                  R"({"runtime": ["{runtime}", "{root}/missing", false]})",
                  "{runtime}",
                  {"openvr_api: the registry file names the runtime \"{runtime}\" first",
                   "openvr_api: the registry file lists 2 more runtimes, which are not used: "
                   "entry 2 \"{root}/missing\", entry 3 (a boolean)"},
                  {}},
        TraceCase{"FirstUsedManyLaterOnes",
                  R"({"runtime": ["{runtime}", "a", "b", "c", "d", "e", "f", "g", "h", "i"]})",
                  "{runtime}",
                  {"openvr_api: the registry file lists 9 more runtimes, which are not used: "
                   "entry 2 \"a\", entry 3 \"b\", entry 4 \"c\", entry 5 \"d\", entry 6 \"e\", "
                   "entry 7 \"f\", entry 8 \"g\", entry 9 \"h\" and 1 more"},
                  {}},
        TraceCase{"AloneNamesNoOthers",
                  R"({"runtime": ["{runtime}"], "config": ["{root}"]})",
                  "{runtime}",
                  {},
                  {"more runtime"}}),
    CaseName());

// Only the last top-level "runtime" key counts. The trace describes an earlier one by its first
// path, its type, its first entry's type or its emptiness, and with three keys it describes the
// first. A "runtime" key inside a nested object is not a repeat.
INSTANTIATE_TEST_SUITE_P(
    RepeatedKeys, RegistryTraceTest,
    testing::Values(
        TraceCase{"LaterKeyCounts",
                  R"({"runtime": ["{root}/missing"], "runtime": ["{runtime}"]})",
                  "{runtime}",
                  {"openvr_api: the registry file has 2 \"runtime\" keys, and only the last one "
                   "counts: the earlier one, which names \"{root}/missing\" first, is overridden",
                   "openvr_api: the registry file names the runtime \"{runtime}\" first"},
                  {}},
        TraceCase{"LaterKeyEmpty",
                  R"({"runtime": ["{runtime}"], "runtime": []})",
                  std::nullopt,
                  {"openvr_api: the registry file has 2 \"runtime\" keys, and only the last one "
                   "counts: the earlier one, which names \"{runtime}\" first, is overridden",
                   "openvr_api: the registry file's \"runtime\" array is empty"},
                  {}},
        TraceCase{"FirstOfThreeKeysNamed",
                  R"({"runtime": "{root}", "runtime": [1], "runtime": ["{runtime}"]})",
                  "{runtime}",
                  {"openvr_api: the registry file has 3 \"runtime\" keys, and only the last one "
                   "counts: the first one, which is a string, is overridden"},
                  {}},
        TraceCase{"EarlierKeyStartsWithANumber",
                  R"({"runtime": [1], "runtime": "{runtime}"})",
                  std::nullopt,
                  {"openvr_api: the registry file has 2 \"runtime\" keys, and only the last one "
                   "counts: the earlier one, whose first entry is a number, is overridden",
                   "openvr_api: the registry file's \"runtime\" is a string, not an array"},
                  {}},
        TraceCase{"EarlierKeyEmpty",
                  R"({"runtime": [], "runtime": [null]})",
                  std::nullopt,
                  {"openvr_api: the registry file has 2 \"runtime\" keys, and only the last one "
                   "counts: the earlier one, which is an empty array, is overridden"},
                  {}},
        TraceCase{"NestedKeysAreNotRepeats",
                  R"({"runtime": ["{runtime}"], "log": {"runtime": ["{root}"]}})",
                  "{runtime}",
                  {},
                  {"overridden"}}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    HandEdits, RegistryTraceTest,
    testing::Values(
        TraceCase{"LineComment",
                  "{\n  // the runtime\n  \"runtime\": [\"{runtime}\"]\n}",
                  std::nullopt,
                  {kNotJson + "line 2, column 3: JSON has no comments: remove the comment "
                              "(syntax error while parsing object key - invalid literal; "},
                  {}},
        TraceCase{"BlockComment",
                  "{\"runtime\": [\"{runtime}\"] /* the runtime */}",
                  std::nullopt,
                  {"JSON has no comments: remove the comment (syntax error"},
                  {}},
        TraceCase{"HashComment",
                  "# the runtime\n{\"runtime\": [\"{runtime}\"]}",
                  std::nullopt,
                  {kNotJson + "line 1, column 1: JSON has no comments: remove the comment"},
                  {}},
        TraceCase{"CommaBeforeBracket",
                  "{\n  \"runtime\": [\n    \"{runtime}\",\n  ]\n}",
                  std::nullopt,
                  {kNotJson + "line 4, column 3: a comma before ']', at line 3, column "},
                  {}},
        TraceCase{"CommaBeforeBrace",
                  "{\n  \"runtime\": [\"{runtime}\"],\n}",
                  std::nullopt,
                  {"a comma before '}', at line 2, column ",
                   ", which JSON does not allow after the last entry: remove it (syntax error "
                   "while parsing object key - unexpected '}'; expected string literal)"},
                  {}},
        TraceCase{"CommaMissingBetweenEntries",
                  "{\n  \"runtime\": [\n    \"{runtime}\"\n    \"{root}/second\"\n  ]\n}",
                  std::nullopt,
                  {kNotJson + "line 4, column ",
                   ": a comma is missing between this entry and the one before it (syntax error "
                   "while parsing array - unexpected string literal; expected ']')"},
                  {}},
        TraceCase{"CommaMissingBetweenKeys",
                  "{\n  \"runtime\": [\"{runtime}\"]\n  \"version\": 1\n}",
                  std::nullopt,
                  {kNotJson + "line 3, column 11: a comma is missing between this entry and the "
                              "one before it (syntax error while parsing object - unexpected "
                              "string literal; expected '}')"},
                  {}},
        TraceCase{"SingleBackslashes",
                  R"({"runtime": ["C:\vr\runtime"]})",
                  std::nullopt,
                  {kNotJson + "line 1, column 18: " + kBackslashes +
                   "forbidden character after backslash; last read: '\\\"C:\\\\v')"},
                  {}},
        TraceCase{"SingleBackslashBeforeU",
                  R"({"runtime": ["C:\users\vr"]})",
                  std::nullopt,
                  {kNotJson + "line 1, column 19: " + kBackslashes},
                  {}},
        // A backslash before r, n, t, b or f makes a valid escape, and a control character.
        TraceCase{"SingleBackslashMakesAnEscape",
                  R"({"runtime": ["C:\runtime"]})",
                  std::nullopt,
                  {"openvr_api: the runtime path \"C:\\runtime\" holds a line break at byte 2, so "
                   "it is refused: the answer must be one line; in JSON, \\r is a carriage "
                   "return: a Windows path needs \\\\ between its folders, as in "
                   "C:\\\\vr\\\\runtime"},
                  {}},
        TraceCase{"OtherSyntaxErrorsKeepTheParsersWords",
                  R"({"runtime": ["{runtime}"]]})",
                  std::nullopt,
                  {kNotJson + "line 1, column "},
                  {"comment", "comma", "backslash"}}),
    CaseName());

// In TwoObjects and StrayBrace, the error sits on the first character after the object, and its
// end is named. In ColonMissing, column 12 is the '[' that follows the key's closing quote and a
// space. A misnamed top-level key is offered for renaming when it differs by letter case, one
// added or missing letter, or two swapped letters. Otherwise up to five keys are listed, so
// KeyFarFromRuntime's six keys give five names and "and 1 more". A string value is told to go in
// brackets.
INSTANTIATE_TEST_SUITE_P(
    MoreHandEdits, RegistryTraceTest,
    testing::Values(
        // The parser's own words ask for a backslash that the trace would show doubled.
        TraceCase{"RawTabInAPath",
                  "{\"runtime\": [\"{root}/a\tb\"]}",
                  std::nullopt,
                  {kNotJson + "line 1, column ", ": a tab inside a string must be written \\t ("},
                  {}},
        TraceCase{"TwoObjects",
                  "{\"runtime\": [\"{runtime}\"]}\n{\"runtime\": [\"{runtime}\"]}",
                  std::nullopt,
                  {kNotJson + "line 2, column 1: the file goes on after its JSON object ends at "
                              "line 1, column ",
                   ": remove what follows (syntax error"},
                  {}},
        TraceCase{"StrayBrace",
                  "{\n  \"runtime\": [\"{runtime}\"]\n}\n}\n",
                  std::nullopt,
                  {kNotJson + "line 4, column 1: the file goes on after its JSON object ends at "
                              "line 3, column 1: remove what follows"},
                  {}},
        TraceCase{"JunkAfterTheObject",
                  R"({"runtime": ["{runtime}"]} x)",
                  std::nullopt,
                  {"the file goes on after its JSON object ends at line 1, column "},
                  {}},
        TraceCase{"ColonMissing",
                  R"({"runtime" ["{runtime}"]})",
                  std::nullopt,
                  {kNotJson + "line 1, column 12: a colon is missing after the key before this "
                              "value ("},
                  {"comma"}},
        TraceCase{"KeyInCapitals",
                  R"({"Runtime": ["{runtime}"]})",
                  std::nullopt,
                  {"openvr_api: the registry file has no \"runtime\" key, but a key \"Runtime\": "
                   "rename it \"runtime\"\n"},
                  {}},
        TraceCase{"KeyWithALetterAdded",
                  R"({"version": 1, "runtimes": ["{runtime}"]})",
                  std::nullopt,
                  {"has no \"runtime\" key, but a key \"runtimes\": rename it"},
                  {}},
        TraceCase{"KeyWithLettersSwapped",
                  R"({"rutnime": ["{runtime}"]})",
                  std::nullopt,
                  {"has no \"runtime\" key, but a key \"rutnime\": rename it"},
                  {}},
        TraceCase{"KeyWithALetterMissing",
                  R"({"rntime": ["{runtime}"]})",
                  std::nullopt,
                  {"has no \"runtime\" key, but a key \"rntime\": rename it"},
                  {}},
        TraceCase{"KeyFarFromRuntime",
                  R"({"config": [], "log": [], "version": 1, "jsonid": "x", "paths": ["{runtime}"],
                      "drivers": null})",
                  std::nullopt,
                  {"openvr_api: the registry file has no \"runtime\" key; its keys are \"config\", "
                   "\"log\", \"version\", \"jsonid\", \"paths\" and 1 more\n"},
                  {"rename"}},
        TraceCase{"OneKeyFarFromRuntime",
                  R"({"runtime_paths": ["{runtime}"]})",
                  std::nullopt,
                  {"has no \"runtime\" key; its only key is \"runtime_paths\"\n"},
                  {}},
        // Only the top level's keys count: one inside another object is neither read, nor
        // listed, nor offered for renaming.
        TraceCase{"KeyInCapitalsInsideAnotherObject",
                  R"({"settings": {"Runtime": ["{runtime}"]}})",
                  std::nullopt,
                  {"openvr_api: the registry file has no \"runtime\" key; its only key is "
                   "\"settings\"\n"},
                  {"rename"}},
        TraceCase{"RuntimeKeyInsideAnotherObject",
                  R"({"settings": {"runtime": ["{runtime}"]}})",
                  std::nullopt,
                  {"openvr_api: the registry file has no \"runtime\" key; its only key is "
                   "\"settings\"\n"},
                  {}},
        TraceCase{"RuntimeKeyInsideAnotherObjectAfterTheKey",
                  R"({"runtime": ["{runtime}"], "settings": {"runtime": ["{root}/second"]}})",
                  "{runtime}",
                  {"openvr_api: the registry file names the runtime \"{runtime}\" first"},
                  {"overridden", "{root}/second"}},
        TraceCase{"RuntimeAsAString",
                  R"({"runtime": "{runtime}"})",
                  std::nullopt,
                  {"openvr_api: the registry file's \"runtime\" is a string, not an array: write "
                   "the path in brackets, \"runtime\": [\"{runtime}\"]\n"},
                  {}}),
    CaseName());

// A path with a space at either end is refused, and the trace says whether the trimmed path is an
// existing folder. Byte positions count from 0: in "/opt/vr\nruntime", "/opt/vr" is seven bytes,
// so the line feed is at byte 7. Only a Windows-looking path, like "C:\runtime" with its \r at
// byte 2, gets the backslash hint.
INSTANTIATE_TEST_SUITE_P(
    SpacesAndLineBreaks, RegistryTraceTest,
    testing::Values(
        TraceCase{"LeadingSpace",
                  R"({"runtime": [" {runtime}"]})",
                  std::nullopt,
                  {"openvr_api: the runtime path \" {runtime}\" begins with a space, so it is "
                   "refused: without spaces at its ends it would be \"{runtime}\", an existing "
                   "folder: remove the spaces\n"},
                  {"working directory"}},
        TraceCase{"TrailingSpace",
                  R"({"runtime": ["{runtime} "]})",
                  std::nullopt,
                  {"openvr_api: the runtime path \"{runtime} \" ends with a space, so it is "
                   "refused: without spaces at its ends it would be \"{runtime}\", an existing "
                   "folder"},
                  {"not an existing directory"}},
        TraceCase{"SpacesAndNothingWithout",
                  R"({"runtime": [" {root}/missing "]})",
                  std::nullopt,
                  {"begins and ends with a space, so it is refused: without spaces at its ends it "
                   "would be \"{root}/missing\", which is no existing folder either\n"},
                  {}},
        TraceCase{"FolderWhoseNameEndsInASpace",
                  R"({"runtime": ["{root}/spaced "]})",
                  "{root}/spaced ",
                  {},
                  {"with a space"}},
        // Only a path that looks written for Windows was meant to hold a backslash.
        TraceCase{"LineBreakInALinuxPath",
                  R"({"runtime": ["/opt/vr\nruntime"]})",
                  std::nullopt,
                  {"openvr_api: the runtime path \"/opt/vr\\nruntime\" holds a line break at byte "
                   "7, so it is refused: the answer must be one line\n"},
                  {"Windows"}}),
    CaseName());

// A path that is not absolute gets a reason from its shape: a leading ~, quotes, a drive letter or
// server prefix, or a ${NAME}. A $NAME inside an absolute path is noted after the
// missing-directory reason. In "vr/$5/$", neither dollar starts a name, so only the
// working-directory reason is given.
INSTANTIATE_TEST_SUITE_P(
    RefusedPaths, RegistryTraceTest,
    testing::Values(
        TraceCase{"HomeFolderTilde",
                  R"({"runtime": ["~/vr/runtime"]})",
                  std::nullopt,
                  {"openvr_api: the runtime path \"~/vr/runtime\" is not an absolute path, so it "
                   "is refused: ~ is not expanded here: write the home folder's full path"},
                  {}},
        TraceCase{"WrappedInQuotes",
                  R"({"runtime": ["\"{runtime}\""]})",
                  std::nullopt,
                  {"openvr_api: the runtime path \"\\\"{runtime}\\\"\" is not an absolute path, "
                   "so it is refused: it is wrapped in quotes, which are part of the value: "
                   "remove them"},
                  {}},
        TraceCase{"OpeningQuoteOnly",
                  R"({"runtime": ["'{runtime}"]})",
                  std::nullopt,
                  {"it begins with a quote, which is part of the value: remove it"},
                  {}},
        TraceCase{"WindowsDrivePath",
                  R"({"runtime": ["C:\\vr\\runtime"]})",
                  std::nullopt,
                  {"openvr_api: the runtime path \"C:\\\\vr\\\\runtime\" is not an absolute "
                   "path, so it is refused: it is a Windows path, which this system cannot use: "
                   "name the runtime's folder on this system"},
                  {}},
        TraceCase{"WindowsDrivePathWithSlashes",
                  R"({"runtime": ["D:/vr/runtime"]})",
                  std::nullopt,
                  {"it is a Windows path, which this system cannot use"},
                  {}},
        TraceCase{"WindowsServerPath",
                  R"({"runtime": ["\\\\server\\vr"]})",
                  std::nullopt,
                  {"it is a Windows path, which this system cannot use"},
                  {}},
        TraceCase{"VariableInARelativePath",
                  R"({"runtime": ["${XDG_DATA_HOME}/vr"]})",
                  std::nullopt,
                  {"openvr_api: the runtime path \"${XDG_DATA_HOME}/vr\" is not an absolute path, "
                   "so it is refused: ${XDG_DATA_HOME} is not expanded, as nothing expands "
                   "environment variables in the registry: write the folder itself\n"},
                  {}},
        TraceCase{"VariableInAnAbsolutePath",
                  R"({"runtime": ["{root}/$USER/vr"]})",
                  std::nullopt,
                  {"openvr_api: the runtime path \"{root}/$USER/vr\" is not an existing "
                   "directory: No such file or directory; $USER is not expanded, as nothing "
                   "expands environment variables in the registry: write the folder itself\n"},
                  {}},
        TraceCase{"DollarWithoutAVariable",
                  R"({"runtime": ["vr/$5/$"]})",
                  std::nullopt,
                  {"it would depend on the working directory"},
                  {"expand"}},
        TraceCase{"PlainRelativePath",
                  R"({"runtime": ["vr/runtime"]})",
                  std::nullopt,
                  {"is not an absolute path, so it is refused: it would depend on the working "
                   "directory"},
                  {}}),
    CaseName());

// A byte that cannot start a UTF-8 character gets a not-UTF-8 hint. In
// LegacyCodePageAtAKnownPlace, the byte at zero-based offset 20 is reported as column 21. A valid
// lead byte cut off by the end of the file gets only the parser's error, with no encoding hint. A
// UTF-16 file gets the full iconv command with the registry's path.
INSTANTIATE_TEST_SUITE_P(
    Encodings, RegistryTraceTest,
    testing::Values(
        // Windows-1252, as Windows PowerShell 5.1's Set-Content writes it.
        TraceCase{"LegacyCodePage",
                  "{\r\n  \"runtime\": [\"{root}/J\xfcrgen\"]\r\n}",
                  std::nullopt,
                  {kNotJson + "line 2, column ",
                   "): the file is not UTF-8: byte 0xfc is not part of a UTF-8 character, but the "
                   "file must be UTF-8: iconv -f <its encoding> -t UTF-8 converts it\n"},
                  {"PowerShell"}},
        TraceCase{"LegacyCodePageAtAKnownPlace",
                  "{\"runtime\": [\"/opt/J\xfcrgen\"]}",
                  std::nullopt,
                  {kNotJson + "line 1, column 21 (offset 20): the file is not UTF-8: byte 0xfc"},
                  {}},
        TraceCase{"LegacyByteOutsideStrings",
                  "{\"runtime\": [\"{runtime}\"]} \xa0",
                  std::nullopt,
                  {"): the file is not UTF-8: byte 0xa0 is not part of a UTF-8 character"},
                  {}},
        // A file cut short in the middle of a character is being written, not in a code page.
        TraceCase{"CharacterCutShortAtTheEnd",
                  "{\"runtime\": [\"/opt/J\xc3",
                  std::nullopt,
                  {kNotJson + "line 1, column "},
                  {"not UTF-8"}},
        TraceCase{"Utf16AsWindowsPowerShellWritesIt",
                  Utf16LittleEndian("{\r\n  \"runtime\": [\"/opt/vr/runtime\"]\r\n}\r\n"),
                  std::nullopt,
                  {"openvr_api: the registry file is encoded in UTF-16 (little endian), but it "
                   "must be UTF-8: iconv -f UTF-16LE -t UTF-8 \"" +
                   kRegistry + "\" > \"" + kRegistry + ".utf8\" && mv \"" + kRegistry +
                   ".utf8\" \"" + kRegistry + "\" saves it again as UTF-8\n"},
                  {"PowerShell"}}),
    CaseName());

// A runtime path that does not exist: where it gives out, and what that says of the cause.
INSTANTIATE_TEST_SUITE_P(
    MissingRuntimes, RegistryTraceTest,
    testing::Values(
        TraceCase{"WhereThePathGivesOut",
                  R"({"runtime": ["{runtime}/old/bin/runtime"]})",
                  std::nullopt,
                  {"openvr_api: the runtime path \"{runtime}/old/bin/runtime\" is not an existing "
                   "directory: No such file or directory: \"{runtime}\" exists, but not "
                   "\"{runtime}/old\"; the runtime may have moved or been uninstalled since it "
                   "registered: register it again, or name its folder with "
                   "VR_OVERRIDE=<folder>\n"},
                  {}},
        TraceCase{"FirstMissingPartInOtherLetterCase",
                  R"({"runtime": ["{root}/launcher/launcherapps/common/runtime"]})",
                  std::nullopt,
                  {"No such file or directory: \"{root}/launcher\" exists, but not "
                   "\"{root}/launcher/launcherapps\"; \"{root}/launcher/LauncherApps\" exists, "
                   "whose name differs only in letter case, which Linux tells apart: rename it "
                   "\"launcherapps\", or correct the letter case in the registry\n"},
                  {"moved"}},
        TraceCase{"NoNameInOtherLetterCase",
                  R"({"runtime": ["{root}/launcher/Library/common/runtime"]})",
                  std::nullopt,
                  {"\"{root}/launcher\" exists, but not \"{root}/launcher/Library\"; the runtime "
                   "may have moved"},
                  {"letter case"}},
        // Only a missing part is looked for: a refusal of another kind says nothing of parts.
        TraceCase{"NotAFolderSaysNothingOfParts",
                  R"({"runtime": ["{root}/config/openvr/openvrpaths.vrpath"]})",
                  std::nullopt,
                  {"is a regular file, not a directory, so it is refused\n"},
                  {"exists, but not"}}),
    CaseName());

// A registry that names the runtime's bin folder, or a platform folder in it: the runtime is used,
// and the trace names the folder that holds bin.
INSTANTIATE_TEST_SUITE_P(
    FoldersInsideTheRuntime, RegistryTraceTest,
    testing::Values(
        TraceCase{"BinFolder",
                  R"({"runtime": ["{runtime}/bin"]})",
                  "{runtime}/bin",
                  {"openvr_api: the registry file names the runtime \"{runtime}/bin\" first\n"
                   "openvr_api: if \"{runtime}/bin\" is the runtime's bin folder, it is one level "
                   "too deep: a runtime registers its own folder, the one that holds bin, "
                   "\"{runtime}\"\nopenvr_api: runtime found: \"{runtime}/bin\" ("},
                  {}},
        TraceCase{"PlatformFolderInBin",
                  R"({"runtime": ["{runtime}/bin/linux64/"]})",
                  "{runtime}/bin/linux64/",
                  {"openvr_api: if \"{runtime}/bin/linux64/\" is a platform folder in the "
                   "runtime's bin folder, it is two levels too deep: a runtime registers its own "
                   "folder, the one that holds bin, \"{runtime}\"\n"},
                  {}},
        TraceCase{"FolderInSomeBin",
                  R"({"runtime": ["{root}/user/bin/runtime"]})",
                  "{root}/user/bin/runtime",
                  {},
                  {"bin folder"}},
        TraceCase{"PlatformFolderNotInBin",
                  R"({"runtime": ["{root}/user/linux64"]})",
                  "{root}/user/linux64",
                  {},
                  {"bin folder"}}),
    CaseName());

// Where BinFolderPathOf places a path, at the edges: separators, roots, names only like bin's.
struct BinFolderCase {
  // The row's label, distinct across the six rows.
  const char* name;
  std::string path;
  std::optional<std::string> runtime_folder;  // nullopt: not in a bin folder
  // True when the path names a platform folder inside bin. It defaults to false, so rows for a
  // plain bin folder or for no match leave it out.
  bool platform_folder = false;
};

void PrintTo(const BinFolderCase& row, std::ostream* out) { PrintCaseName(row, out); }

// Needs no fixture: BinFolderPathOf is given strings only, and these rows touch no folders.
class BinFolderPathTest : public testing::TestWithParam<BinFolderCase> {};

TEST_P(BinFolderPathTest, NamesTheFolderThatHoldsBin) {
  // The function under test works on the path text alone; none of these paths is created.
  const std::optional<openvr_api::BinFolderPath> bin = openvr_api::BinFolderPathOf(GetParam().path);
  // Asserted rather than expected, so the member checks below run only when both sides agree that
  // there is a result.
  ASSERT_EQ(bin.has_value(), GetParam().runtime_folder.has_value());
  if (bin) {
    EXPECT_EQ(bin->runtime_folder, *GetParam().runtime_folder);
    EXPECT_EQ(bin->platform_folder, GetParam().platform_folder);
  }
}

// runtime_folder keeps the path's separators as written, so "//opt//vr//bin//win32//" gives
// "//opt//vr". A bin with nothing above it gives no result, whether directly or with a platform
// folder below it. "sbin" is not bin, and two platform folders below bin are not recognised.
INSTANTIATE_TEST_SUITE_P(
    Cases, BinFolderPathTest,
    testing::Values(BinFolderCase{"Bin", "/opt/vr/runtime/bin", "/opt/vr/runtime"},
                    BinFolderCase{"SeparatorsEverywhere", "//opt//vr//bin//win32//", "//opt//vr",
                                  true},
                    BinFolderCase{"BinAtTheRoot", "/bin", std::nullopt},
                    BinFolderCase{"PlatformFolderAtTheRoot", "/bin/linux32", std::nullopt},
                    BinFolderCase{"NameEndingInBin", "/opt/vr/runtime/sbin", std::nullopt},
                    BinFolderCase{"TwoPlatformFolders", "/opt/vr/bin/win64/linux64", std::nullopt}),
    CaseName());

// Needs no parameters; each test writes its own registry through TraceNaming.
class MachineFoldersTest : public DiscoveryFixture, public testing::Test {
 protected:
  // The trace of a registry that names path.
  std::string TraceNaming(const std::string& path) {
    // Overwrites the registry with one that names only the given path, then returns the trace of a
    // single Ask.
    WriteRegistry(config_home(), RegistryNaming(path));
    return Ask().trace;
  }
};

// A runtime on a removable drive whose folder under /mnt, where drives are mounted, is not there:
// the drive may not be mounted, rather than the runtime moved.
TEST_F(MachineFoldersTest, AMissingDriveFolderMayBeADriveNotMounted) {
  // The expected reason depends on /mnt existing as the last folder found.
  if (!std::filesystem::is_directory("/mnt")) {
    GTEST_SKIP() << "this machine has no /mnt";
  }
  // The drive's name is the fixture root's last part, and the expected reason requires /mnt/<that
  // name> to be absent.
  const std::string drive = "/mnt/" + root().filename().string();
  // Because the path gives out directly below /mnt, the reason suggests mounting the drive rather
  // than a moved runtime.
  ExpectContains(TraceNaming(drive + "/vr/runtime"),
                 "No such file or directory: \"/mnt\" exists, but not \"" + drive +
                     "\"; the drive may not be mounted: mount it, or register the runtime again "
                     "where it is now, or name its folder with VR_OVERRIDE=<folder>\n");
}

// A registry written inside a container names the machine's folders below /run/host, which does
// not exist outside one.
TEST_F(MachineFoldersTest, APathBelowTheContainersHostIsNamedWithoutIt) {
  // Inside a container, /run/host exists, and the prefixed path could resolve, so the hint cannot
  // be checked.
  if (std::filesystem::exists("/run/host")) {
    GTEST_SKIP() << "this process runs in a container, where /run/host exists";
  }
  // Prefixing /run/host to the existing runtime path gives a path that is absent here. The trace
  // offers the unprefixed path, because that one exists.
  ExpectContains(TraceNaming("/run/host" + runtime().string()),
                 "; /run/host is how a container sees this machine, and outside one it does not "
                 "exist: without it the path is \"" +
                     runtime().string() +
                     "\", an existing folder: register that path, or name it with "
                     "VR_OVERRIDE=<folder>\n");
}

}  // namespace
