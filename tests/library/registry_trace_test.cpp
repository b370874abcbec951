// What the trace tells a user to change in a registry as people leave it: hand edits that break
// the JSON, and a file saved in a legacy code page.
#include <gtest/gtest.h>

#include <vector>

#include "case_name.h"
#include "discovery_fixture.h"

namespace {

struct TraceCase {
  const char* name;
  std::string contents;                 // {runtime} and {root} stand for the fixture's paths
  std::optional<std::string> expected;  // likewise
  std::vector<std::string> parts;       // what the trace must say; likewise
  std::vector<std::string> absent;      // what the trace must not say
};

class RegistryTraceTest : public DiscoveryFixture, public testing::TestWithParam<TraceCase> {
 protected:
  RegistryTraceTest() { std::filesystem::create_directories(root() / "second"); }
};

TEST_P(RegistryTraceTest, SaysWhatToChange) {
  WriteRegistry(config_home(), Expand(GetParam().contents));
  const std::optional<std::string> expected =
      GetParam().expected ? std::optional(Expand(*GetParam().expected)) : std::nullopt;
  const Answer answer = Ask();
  EXPECT_EQ(answer.path, expected);
  for (const std::string& part : GetParam().parts) {
    ExpectContains(answer.trace, Expand(part));
  }
  for (const std::string& words : GetParam().absent) {
    EXPECT_EQ(answer.trace.find(Expand(words)), std::string::npos) << "\"" << words << "\" in:\n"
                                                                   << answer.trace;
  }
}

const std::string kNotJson = "openvr_api: the registry file is not valid JSON: ";
const std::string kBackslashes =
    "a backslash in JSON starts an escape: a Windows path needs \\\\ between its folders, as in "
    "C:\\\\vr\\\\runtime (syntax error while parsing value - invalid string: ";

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
        TraceCase{"OtherSyntaxErrorsKeepTheParsersWords",
                  R"({"runtime": ["{runtime}"]]})",
                  std::nullopt,
                  {kNotJson + "line 1, column "},
                  {"comment", "comma", "backslash"}}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    Encodings, RegistryTraceTest,
    testing::Values(
        // Windows-1252, as Windows PowerShell 5.1's Set-Content writes it.
        TraceCase{"LegacyCodePage",
                  "{\r\n  \"runtime\": [\"{root}/J\xfcrgen\"]\r\n}",
                  std::nullopt,
                  {kNotJson + "line 2, column ",
                   "): the file is not UTF-8: byte 0xfc is not part of a UTF-8 character; a "
                   "legacy code page may have written it (Windows PowerShell 5.1's Set-Content "
                   "writes one): save the file again as UTF-8"},
                  {}},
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
                  {"not UTF-8"}}),
    CaseName());

}  // namespace
