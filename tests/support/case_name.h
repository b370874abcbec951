// Names each case of a parameterised test after the `name` member of its parameter, and
// prints it so.
#ifndef VR_RUNTIME_PATH_TESTS_CASE_NAME_H
#define VR_RUNTIME_PATH_TESTS_CASE_NAME_H

#include <gtest/gtest.h>

#include <ostream>
#include <string>

struct CaseName {
  template <typename Case>
  std::string operator()(const testing::TestParamInfo<Case>& case_info) const {
    return case_info.param.name;
  }
};

// Writes a row as its name. Each row type's PrintTo, which googletest finds beside the type,
// calls it, so that a failing row reads as itself rather than as its bytes.
template <typename Case>
void PrintCaseName(const Case& row, std::ostream* out) {
  *out << row.name;
}

#endif  // VR_RUNTIME_PATH_TESTS_CASE_NAME_H
