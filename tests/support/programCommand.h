// The words that start the built program: the program itself, behind the
// emulator that runs it where the suite is built for another machine (the
// build's DAYCOUNT_PROGRAM_EMULATOR, its words separated by blanks; empty
// for a program of the machine the tests run on).
#pragma once

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#ifndef DAYCOUNT_PROGRAM_EMULATOR
#define DAYCOUNT_PROGRAM_EMULATOR ""
#endif

namespace daycount::testing {

inline bool underEmulator() { return !std::string_view(DAYCOUNT_PROGRAM_EMULATOR).empty(); }

// Whether the emulator is a processor emulator (qemu-user), which delivers the
// program's signals itself: a stop and a continue that meet there do not meet
// as they do in the system.
inline bool signalsEmulated() {
  return std::string_view(DAYCOUNT_PROGRAM_EMULATOR).find("qemu") != std::string_view::npos;
}

inline std::vector<std::string> programCommand() {
  std::vector<std::string> words;
  std::istringstream emulator(DAYCOUNT_PROGRAM_EMULATOR);
  for (std::string word; emulator >> word;) words.push_back(word);
  words.push_back(DAYCOUNT_BINARY);
  return words;
}

#if !defined(_WIN32)
// In a child process: becomes the program with `arguments`; returns only when
// it cannot be started.
inline void execProgram(const std::vector<std::string>& arguments = {}) {
  std::vector<std::string> words = programCommand();
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
}
#endif

}  // namespace daycount::testing
