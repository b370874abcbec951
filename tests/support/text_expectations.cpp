/*
 * Fills a test's expected text with its own paths, and checks whether a text holds a part,
 * printing the whole text when it fails so that a mismatch can be read where it happened.
 */
#include "text_expectations.h"

#include <gtest/gtest.h>

std::string ReplacePlaceholders(std::string text, const Placeholders& placeholders) {
  for (const auto& [placeholder, value] : placeholders) {
    for (auto at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
      text.replace(at, placeholder.size(), value);
    }
  }
  return text;
}

void ExpectContains(const std::string& text, const std::string& part) {
  EXPECT_NE(text.find(part), std::string::npos) << "expected \"" << part << "\" in:\n" << text;
}

void ExpectLacks(const std::string& text, const std::string& part) {
  EXPECT_EQ(text.find(part), std::string::npos) << "\"" << part << "\" in:\n" << text;
}
