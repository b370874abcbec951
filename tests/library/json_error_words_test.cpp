// The likely mistake in a broken registry comes from its own bytes, whatever words the JSON
// parser uses: each registry is given with the parser's real position and made-up words.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "case_name.h"
#include "words/json_error_words.h"

namespace {

// One row: broken JSON text, given both to the real parser for its position and to
// JsonErrorInWords, and the mistake the resulting words must name.
struct MistakeCase {
  const char* name;
  std::string text;
  std::string mistake;  // what the words must say; empty when no mistake is named
};

// gtest finds PrintTo by argument-dependent lookup when it prints a parameter; this one hands the
// row to PrintCaseName.
void PrintTo(const MistakeCase& row, std::ostream* out) { PrintCaseName(row, out); }

class LikelyMistakeTest : public testing::TestWithParam<MistakeCase> {};

// How many bytes the parser read of text before it gave up.
std::size_t ParserPosition(const std::string& text) {
  try {
    // The parsed document is never used; parse is called only so that it throws on broken text.
    [[maybe_unused]] const nlohmann::json document = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& error) {
    // The byte position the parser reports is passed on unchanged, so the words can be tested
    // against the parser's real stopping point.
    return error.byte;
  }
  // Every row must be broken JSON, so reaching here fails the test; it still returns 0 so that the
  // words are computed anyway.
  ADD_FAILURE() << "valid JSON: " << text;
  return 0;
}

TEST_P(LikelyMistakeTest, ComesFromTheBytesNotFromTheParsersWords) {
  // The parser's real message is never passed, only made-up words, so any named mistake can come
  // only from the text and the position.
  const std::string words =
      openvr_api::JsonErrorInWords(GetParam().text, ParserPosition(GetParam().text),
                                   "[made.up] stopped at byte 7: something else entirely");
  // With no mistake named, as for ClosingBracketTooMany and NothingButSpace, the words must still
  // end as the made-up message does.
  if (GetParam().mistake.empty()) {
    EXPECT_TRUE(words.ends_with(": something else entirely")) << words;
  } else {
    // A named mistake follows ": ", and the parser's words are then kept in parentheses at the
    // end.
    EXPECT_NE(words.find(": " + GetParam().mistake), std::string::npos) << words;
    EXPECT_TRUE(words.ends_with(" (something else entirely)")) << words;
  }
}

const std::string kBackslash = "a backslash in JSON starts an escape";
const std::string kCommaMissing = "a comma is missing between this entry and the one before it";

INSTANTIATE_TEST_SUITE_P(
    Cases, LikelyMistakeTest,
    testing::Values(
        MistakeCase{"LineComment", "{\n  // the runtime\n  \"runtime\": []\n}",
                    "JSON has no comments"},
        MistakeCase{"BlockComment", "{\"runtime\": [] /* x */}", "JSON has no comments"},
        MistakeCase{"HashComment", "# x\n{}", "JSON has no comments"},
        MistakeCase{"CommaBeforeBracket", "{\"runtime\": [\"/a\",\n]}",
                    "a comma before ']', at line 1, column 18"},
        MistakeCase{"CommaBeforeBrace", "{\"runtime\": [],}", "a comma before '}', at line 1"},
        MistakeCase{"CommaMissingBetweenStrings", "{\"runtime\": [\"/a\" \"/b\"]}", kCommaMissing},
        MistakeCase{"CommaMissingAfterANumber", "{\"runtime\": [12 \"/b\"]}", kCommaMissing},
        MistakeCase{"CommaMissingBeforeAnArray", "{\"runtime\": [\"/a\" [1]]}", kCommaMissing},
        MistakeCase{"CommaMissingBetweenKeys", "{\"a\": \"x\" \"b\": 2}", kCommaMissing},
        MistakeCase{"CommaMissingAfterALiteral", "{\"a\": true \"b\": 2}", kCommaMissing},
        MistakeCase{"CommaMissingBeforeALiteral", "{\"runtime\": [\"/a\" false]}", kCommaMissing},
        MistakeCase{"ColonMissing", "{\"a\" \"x\"}", "a colon is missing"},
        MistakeCase{"SingleBackslash", "{\"runtime\": [\"C:\\vr\"]}", kBackslash},
        MistakeCase{"SingleBackslashBeforeU", "{\"runtime\": [\"C:\\users\"]}", kBackslash},
        MistakeCase{"ShortUnicodeEscape", "{\"runtime\": [\"C:\\u12\"]}", kBackslash},
        MistakeCase{"EscapedBackslashThenABadOne", "{\"runtime\": [\"C:\\\\\\vr\"]}", kBackslash},
        MistakeCase{"RawTab", "{\"runtime\": [\"/a\tb\"]}",
                    "a tab inside a string must be written \\t"},
        MistakeCase{"ClosingQuoteMissing", "{\"runtime\": [\"/a\n]}", "a line break inside"},
        MistakeCase{"SecondObject", "{\"a\": 1}\n{\"b\": 2}",
                    "the file goes on after its JSON object ends at line 1, column 8"},
        MistakeCase{"ArrayThenText", "[1] x", "the file goes on after its JSON array ends"},
        MistakeCase{"EscapedQuoteBeforeTheEnd", "{\"a\": \"x\\\"\"} }",
                    "the file goes on after its JSON object ends at line 1, column 12"},
        MistakeCase{"ClosingBracketTooMany", "{\"runtime\": [\"/a\"]]}", ""},
        MistakeCase{"CutShort", "{\"runtime\": [\"/a", "the file ends before its JSON value does"},
        MistakeCase{"NothingButSpace", " \n", ""}),
    CaseName());

}  // namespace
