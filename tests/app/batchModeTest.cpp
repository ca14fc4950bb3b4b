// daycount --batch as a script runs it: thousands of generated requests
// against pipe-mode sessions of the same answers, the example of the manual,
// rows with errors, files and exit statuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/runBinary.h"

namespace daycount {
namespace {

using testing::runBinary;

// Written out in full so that a changed column name or order fails these tests. Its length also
// marks where the rows begin when the header is cut off.
const std::string header =
    "calendar,day,month,year,era,other_calendar,other_day,other_month,other_year,other_era,"
    "julian_day,error\n";

// ------------------------------------------------------------ generated answers

// A number between 1 and `high` in one of the forms the answer conversion
// reads, every one accepted by the range test.
std::string numberAnswer(std::mt19937& random, int high) {
  // Both ends are inclusive. The generator is captured by reference, so each draw advances the
  // caller's sequence.
  const auto pick = [&random](int low, int top) {
    return std::uniform_int_distribution<int>(low, top)(random);
  };
  const int value = pick(1, high);
  char text[64];
  // Draws 10 and 11 have no case of their own and fall to the plain decimal form, which makes that
  // form the likeliest.
  switch (pick(0, 11)) {
    case 0: std::snprintf(text, sizeof text, "&H%X", value); return text;
    case 1: std::snprintf(text, sizeof text, "&O%o", value); return text;
    case 2: std::snprintf(text, sizeof text, "&%o", value); return text;
    case 3: {
      std::string binary = "&B";
      // A bit is written once the shifted value is nonzero, so leading zeros are dropped: 5 gives
      // "&B101". As value is at least 1, there is at least one digit.
      for (int bit = 15; bit >= 0; --bit) {
        if ((value >> bit) != 0) binary += static_cast<char>('0' + ((value >> bit) & 1));
      }
      return binary;
    }
    case 4: {
      // Exponent forms: 1E3, 25D-1 x 10, 0.5e1 ...
      const int exponent = pick(-3, 0);
      std::string digits = std::to_string(value);
      // One zero is appended for each power of ten the exponent takes away, so the number stays
      // whole and in range: 25 with exponent -2 becomes "2500E-2", which is 25 again.
      for (int i = exponent; i < 0; ++i) digits += '0';
      return digits + (pick(0, 1) ? "E" : "d") + std::to_string(exponent);
    }
    case 5:
      // A fraction that stays inside the bounds.
      if (value < high) {
        static const char* const fractions[] = {".5", ".25", ".1", ".999", ".0625", ".3"};
        return std::to_string(value) + fractions[pick(0, 5)];
      }
      return std::to_string(value);
    case 6:
      // A long run of digits: leading zeros, or a fraction far beyond binary32.
      if (pick(0, 1) || value == high)
        return std::string(pick(20, 200), '0') + std::to_string(value);
      // Past the 255 bytes an answer holds, the rest is left out alike.
      return std::to_string(value) + "." + std::string(pick(20, 300), '3');
    case 7: return std::string("+").append(std::to_string(value));
    // The reading stops at the letters and keeps the number before them. The tail must not begin
    // with E or D, which would start an exponent.
    case 8: return std::to_string(value) + "abc";
    case 9: return pick(0, 1) ? "1" : std::to_string(high);  // the bounds
    default: return std::to_string(value);
  }
}

// The answers as typed text, quotes and number forms included, so that the batch and the session
// are given the same spelling.
struct Request {
  std::string calendar, day, month, year, era;
};

std::vector<Request> generatedRequests(int count) {
  // The fixed seed repeats the same requests on each run with the same standard library, so a
  // failing row can be reproduced.
  std::mt19937 random(27);
  const auto any = [&random](std::vector<std::string> choices) {
    return choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random)];
  };
  std::vector<Request> requests;
  for (int i = 0; i < count; ++i) {
    // Braced initializers are evaluated left to right, which fixes the order of the draws. Day and
    // month are drawn independently, so dates such as 31 February occur; both modes convert them.
    requests.push_back({any({"J", "j", "G", "g", "\"G\"", "\"j\""}), numberAnswer(random, 31),
                        numberAnswer(random, 12), numberAnswer(random, 4800),
                        any({"AD", "ad", "BC", "bc", "\"BC\""})});
  }
  return requests;
}

// ------------------------------------------------------------ the session's rows

// One number as the result block writes it (a sign position, the digits, a
// blank) at `position`, moved past it; the digits without the blanks.
std::string shownNumber(const std::string& line, std::size_t& position) {
  EXPECT_TRUE(line[position] == ' ' || line[position] == '-') << line;
  // The search starts behind the sign position, because for a positive number that position is
  // itself a blank and would end the number at once.
  const std::size_t end = line.find(' ', position + 1);
  std::string number = line.substr(position, end - position);
  if (number[0] == ' ') number.erase(0, 1);
  position = end + 1;
  return number;
}

// "Julian (d/m/y)    1 - 1 - 2000  AD is" as "J,1,1,2000,AD,".
std::string shownDate(const std::string& line, std::size_t labelEnd) {
  // The label's first letter, J or G, is the calendar code the batch writes, whichever case was
  // typed.
  std::string row(1, line[0]);
  std::size_t position = labelEnd;
  for (int part = 0; part < 3; ++part) {
    row.append(",").append(shownNumber(line, position));
    if (part < 2) {
      EXPECT_EQ(line[position], '-') << line;
      // Steps over the dash onto the next number's sign position.
      ++position;
    }
  }
  EXPECT_EQ(line[position], ' ') << line;
  // Takes two characters only, so the " is" that follows the era of the entered date is left out.
  return row.append(",").append(line.substr(position + 1, 2)).append(",");
}

// The rows a batch would write for the result blocks of a pipe-mode transcript.
std::vector<std::string> sessionRows(const std::string& transcript) {
  std::vector<std::string> lines;
  std::istringstream in(transcript);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const std::string frame(48, '*');
  std::vector<std::string> rows;
  // A block is a frame, three lines and a frame. Adding to i, not subtracting from the size, keeps
  // the unsigned bound right for a transcript of fewer than four lines.
  for (std::size_t i = 0; i + 4 < lines.size(); ++i) {
    if (lines[i] != frame || lines[i + 4] != frame) continue;
    const std::string& entered = lines[i + 1];
    const std::string& converted = lines[i + 2];
    const std::string& dayNumber = lines[i + 3];
    // The label of the entered date is padded with two more blanks than that of the converted one,
    // hence 4 here and 2 below; both land on the first number's sign position.
    std::string row = shownDate(entered, entered.find(") ") + 4);
    row += shownDate(converted, converted.find(") ") + 2);
    std::size_t position = std::string("(Julian Day number is ").size();
    // The closing comma leaves the error column empty, as in a converted row.
    row.append(shownNumber(dayNumber, position)).append(",");
    rows.push_back(row);
    // With the loop's own step this passes the closing frame, which would otherwise be tried as
    // the opening of another block.
    i += 4;
  }
  return rows;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every row of the batch is the result block of a session given the same
// answers, under both arithmetic models.
TEST(BatchMode, RowsEqualTheSessionsResultBlocks) {
  const std::vector<Request> requests = generatedRequests(3000);
  std::string batchInput, sessionInput;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const Request& r = requests[i];
    const char* const separators[] = {" ", "\t", ",", " , "};
    // Four separators against a line end that changes every third request: as 4 and 3 share no
    // factor, each separator meets both line ends.
    const std::string separator = separators[i % 4];
    batchInput += r.calendar + separator + r.day + separator + r.month + separator + r.year +
                  separator + r.era + (i % 3 == 0 ? "\r\n" : "\n");
    // Y asks for another conversion and the final N ends the session, so one process answers the
    // whole list.
    sessionInput += r.calendar + "\n" + r.day + "\n" + r.month + "\n" + r.year + "\n" + r.era +
                    "\n" + (i + 1 < requests.size() ? "Y\n" : "N\n");
  }
  for (const std::string model : {"87=Y", "87=N"}) {
    const auto batch = runBinary({"--batch"}, batchInput, {model});
    const auto session = runBinary({}, sessionInput, {model});
    // Status 0 means no row failed. This and the next checks are assertions because the code after
    // them cuts off the header and indexes both lists by the same i.
    ASSERT_EQ(batch.exitStatus, 0) << model << ": " << batch.standardError;
    ASSERT_EQ(batch.standardOutput.rfind(header, 0), 0u);
    const std::vector<std::string> rows = linesOf(batch.standardOutput.substr(header.size()));
    const std::vector<std::string> expected = sessionRows(session.standardOutput);
    ASSERT_EQ(rows.size(), requests.size()) << model;
    ASSERT_EQ(expected.size(), requests.size()) << model;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const Request& r = requests[i];
      EXPECT_EQ(rows[i], expected[i]) << model << ": " << r.calendar << " " << r.day << " "
                                      << r.month << " " << r.year << " " << r.era;
    }
  }
}

TEST(BatchMode, OneRequestFromAPipe) {
  const auto run = runBinary({"--batch"}, "J 1 1 2000 AD\n");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardError, "");
  EXPECT_EQ(run.standardOutput, header + "J,1,1,2000,AD,G,14,1,2000,AD,2451558,\n");
}

TEST(BatchMode, ErrorRowsAndTheNextLineStillConverted) {
  // The first, second and fourth requests fail, one each by range test, run-time error and field
  // count. Their errors belong to the rows, so standard error stays empty and the status is 1.
  const auto run = runBinary({"--batch"},
                             "X 1 1 2000 AD\n"
                             "J 1E100 1 2000 AD\n"
                             "G 1 1 2000 AD\n"
                             "J 1 1 2000\n"
                             "J 1 1 2000 AD\n");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.standardError, "");
  EXPECT_EQ(run.standardOutput, header +
                                    "X,1,1,2000,AD,,,,,,,calendar: not J or G\n"
                                    "J,1E100,1,2000,AD,,,,,,,run-time error 6: overflow\n"
                                    "G,1,1,2000,AD,J,19,12,1999,AD,2451545,\n"
                                    "J,1,1,2000,,,,,,,,\"line has 4 fields, needs 5\"\n"
                                    "J,1,1,2000,AD,G,14,1,2000,AD,2451558,\n");
}

TEST(BatchMode, FilesInOrderAndAnUnreadableOneNamed) {
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / "batchModeTestFiles";
  std::filesystem::create_directories(folder);
  const std::string first = (folder / "first.txt").string();
  const std::string missing = (folder / "missing.txt").string();
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the program opens it.
  std::ofstream(first) << "# a register\nJ 1 1 2000 AD\n";
  // The last argument is a directory, which must be reported like the missing file. The sources
  // that can be read still give their rows, and the status is 2.
  const auto run = runBinary({"--batch", first, missing, "-", folder.string()}, "G 1 1 2000 AD\n");
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.standardOutput, header +
                                    "J,1,1,2000,AD,G,14,1,2000,AD,2451558,\n"
                                    "G,1,1,2000,AD,J,19,12,1999,AD,2451545,\n");
  std::string expectedError = "daycount: cannot open '";
  expectedError.append(missing).append("'\ndaycount: cannot open '");
  expectedError.append(folder.string()).append("'\n");
  EXPECT_EQ(run.standardError, expectedError);
  // Reached even after a failed check, since EXPECT records a failure without leaving the test.
  std::filesystem::remove_all(folder);
}

TEST(BatchMode, UsageErrorsAndTheRefusal) {
  const struct {
    std::vector<std::string> arguments;
    int exitStatus;
    std::string standardErrorStart;
  } cases[] = {
      {{"--batch", "--mode", "9"}, 2, "daycount: --mode takes"},
      {{"--batch", "--bogus"}, 2, "daycount: unknown option '--bogus'"},
      {{"--batch=x"}, 2, "daycount: unknown option '--batch=x'"},
      {{"--memory", "1", "--batch"}, 2, "daycount: Program too big\n"},
  };
  for (const auto& c : cases) {
    const auto run = runBinary(c.arguments, "J 1 1 2000 AD\n");
    EXPECT_EQ(run.exitStatus, c.exitStatus) << c.arguments[1];
    // Not even the header may appear when the run is refused before any conversion.
    EXPECT_EQ(run.standardOutput, "") << c.arguments[1];
    // Only the start of the message is compared, so the wording behind it may change.
    EXPECT_EQ(run.standardError.rfind(c.standardErrorStart, 0), 0u) << run.standardError;
  }
}

}  // namespace
}  // namespace daycount
