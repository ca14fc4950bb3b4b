// How a fuzz target reports a broken rule: the rule on standard error, then
// abort(), so that libFuzzer keeps the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace daycount::fuzzing {

inline int stopOnViolation(const std::string& violation) {
  if (violation.empty()) return 0;
  std::fprintf(stderr, "rule broken: %s\n", violation.c_str());
  std::abort();
}

}  // namespace daycount::fuzzing
