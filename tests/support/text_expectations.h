// What tests expect of a text: placeholders that stand for a test's own paths, and the parts the
// text must hold or must not.
#ifndef VR_RUNTIME_PATH_TESTS_TEXT_EXPECTATIONS_H
#define VR_RUNTIME_PATH_TESTS_TEXT_EXPECTATIONS_H

#include <string>
#include <utility>
#include <vector>

// Placeholders such as "{root}" and their values, replaced in this order.
using Placeholders = std::vector<std::pair<std::string, std::string>>;

// The text with every placeholder replaced by its value.
std::string ReplacePlaceholders(std::string text, const Placeholders& placeholders);

// Fail the test unless text holds part, or when it does, showing the whole text.
void ExpectContains(const std::string& text, const std::string& part);
void ExpectLacks(const std::string& text, const std::string& part);

#endif  // VR_RUNTIME_PATH_TESTS_TEXT_EXPECTATIONS_H
